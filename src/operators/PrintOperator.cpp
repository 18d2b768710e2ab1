/*
 * Turns each received value into text and prints it to the console with the operator's serial,
 * either always or only while the debugger is enabled.
 */
#include "operators/PrintOperator.h"

#include "foundation/memory/PoolString.h"
#include "foundation/logging/PrintBuffer.h"
#include "patch/dataflow/Debugger.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

PrintOperator::PrintOperator(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common, Mode modeToUse, const patch::Debugger* debuggerToUse)
    : Operator(id, serial, type, parent, common), mode(modeToUse), debugger(debuggerToUse)
{
    setIconNumber(mode == Mode::always ? 13 : 12);
    getInlets()->addPin(0, {}, Pins::data, true);
}

bool PrintOperator::doReceive(int, const vm::Object* value, dataflow::CallState&)
{
    // A null debugger counts as not debugging; the other mode never looks at it.
    if (mode == Mode::onlyWhileDebugging && (debugger == nullptr || !debugger->isEnabled()))
        return true;

    if (auto* console = getConsole())
    {
        // The text lives only to the end of this block, so its characters must not be used after
        // that.
        PoolString text(*getPool());
        vm::toText(value, text);
        console->print(text.c_str(), text.length(), getSerial());
    }

    return true;
}
