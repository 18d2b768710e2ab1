/*
 * Passes or stops values depending on whether the debugger is on. The debugger is asked again for
 * each value, so switching it takes effect with the next one and the operators keep no state of
 * their own about it. They hold a plain pointer to it, which must stay valid as long as they
 * receive values.
 */
#include "operators/checks/DebugOperators.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/PoolString.h"
#include "patch/dataflow/Debugger.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

namespace operators
{

namespace
{
// A missing debugger counts as one that is switched off, which is why the constructors accept
// null.
bool isDebugging(const patch::Debugger* debugger) noexcept
{
    return debugger != nullptr && debugger->isEnabled();
}
} // namespace

DebugModule::DebugModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                         int pinType, const patch::Debugger* debuggerToUse)
    : Operator(id, serial, type, parent, common), debugger(debuggerToUse)
{
    getInlets()->addPin(0, {}, pinType, true);
    getOutlets()->addPin(0, {}, pinType, false);
    outlet = createOutlet(0);
}

bool DebugModule::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // While debugging is off the value goes nowhere, yet the result is true: the drop is not
    // reported as a refusal, unlike a failed assertion, which returns false.
    return isDebugging(debugger) ? outlet->send(value, state) : true;
}

//==============================================================================
AssertModule::AssertModule(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                           const patch::Debugger* debuggerToUse)
    : Operator(id, serial, type, parent, common), debugger(debuggerToUse)
{
    setIconNumber(12);
    getInlets()->addPin(0, {}, Pins::data, true);
    getOutlets()->addPin(0, {}, Pins::data, false);
    outlet = createOutlet(0);
}

bool AssertModule::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // With the debugger off the value is not tested at all and passes even if it is falsy. The
    // order of the two conditions gives this.
    if (!isDebugging(debugger) || vm::toBool(value))
        return outlet->send(value, state);

    if (auto* console = getConsole())
    {
        PoolString text(*getPool());
        text.append("assert failed: ");
        vm::toText(value, text);
        console->print(text.c_str(), text.length(), getSerial());
    }
    // The value is stopped even when there is no console to write to; only the message depends on
    // one.
    return false;
}

//==============================================================================
DebugPlaceholder::DebugPlaceholder(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(12);
    // The first kind gets one inlet and the outlets "data0" to "data7", the second a single inlet
    // and no outlet. createOutlet is not called for either, since nothing is ever sent.
    if (type == types::debug1)
    {
        getInlets()->addPin(0, "data0", Pins::data, true);
        for (int k = 0; k < 8; ++k)
            getOutlets()->addPin(k, "data" + juce::String(k), Pins::data, false);
    }
    else
    {
        getInlets()->addPin(0, "Data", Pins::data, false);
    }
}

} // namespace operators
