/*
 * Relays values and variable memory between operators matched by label rather than by drawn
 * cables. A value that reaches the sending operator goes straight out through its outlet 0; the
 * receiving one forwards it likewise, and each returns the result of its send to the caller.
 * Memory takes a separate path through attachMemory, where both classes share one helper and each
 * object remembers the memory it last passed on.
 */
#include "operators/flow/SendReceiveOperators.h"

#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/attributes/AttrString.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace operators
{

namespace
{
constexpr int sendReceiveIcon = 15;

AttrString* addLabel(Operator& op)
{
    auto* label = op.addPersistable("label", std::make_unique<AttrString>());
    label->addNotifier(std::make_unique<SyncNotifier>());
    op.getPropertiesSettings()->addDefaultOpenGroup("Parameters");
    return label;
}

// Stopping at a memory already passed ends a chain that loops back on itself.
void relayMemory(int pinType, vm::PinnedObject* memory, vm::PinnedObject*& passed, Outlet& outlet)
{
    // After outletsConnected has reset the stored pointer, a null memory also stops here; once a
    // memory has been relayed, a null is passed on.
    if (pinType != Pins::memory || memory == passed)
        return;
    // Recorded before propagating, since in a loop the same memory returns here during the call
    // below and must already compare equal.
    passed = memory;
    outlet.propagateMemory(memory);
}
} // namespace

SendOperator::SendOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                           int pinTypeToUse)
    : Operator(id, serial, type, parent, common), pinType(pinTypeToUse)
{
    setIconNumber(sendReceiveIcon);
    setRuntimeFlags(showsDisplayText);
    label = addLabel(*this);
    // Only the inlet gets a pin; outlet 0 exists without one. ReceiveOperator does the reverse.
    getInlets()->addPin(0, {}, pinType, pinType == Pins::data);
    outlet = createOutlet(0);
}

bool SendOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    return outlet->send(value, state);
}

juce::String SendOperator::getDisplayText()
{
    return label->getValue();
}

void SendOperator::attachMemory(vm::PinnedObject* memory)
{
    relayMemory(pinType, memory, memoryPassed, *outlet);
}

//==============================================================================
ReceiveOperator::ReceiveOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                 int pinTypeToUse)
    : Operator(id, serial, type, parent, common), pinType(pinTypeToUse)
{
    setIconNumber(sendReceiveIcon);
    setRuntimeFlags(showsDisplayText);
    label = addLabel(*this);
    getOutlets()->addPin(0, {}, pinType, false);
    outlet = createOutlet(0);
}

bool ReceiveOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    return outlet->send(value, state);
}

juce::String ReceiveOperator::getDisplayText()
{
    return label->getValue();
}

void ReceiveOperator::attachMemory(vm::PinnedObject* memory)
{
    relayMemory(pinType, memory, memoryPassed, *outlet);
}

} // namespace operators
