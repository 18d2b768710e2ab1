/*
 * Hands on what comes in by one of two paths, chosen by the pin type: values go through doReceive,
 * memory pointers through attachMemory.
 */
#include "operators/flow/PassThroughOperator.h"

#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"

namespace operators
{

PassThroughOperator::PassThroughOperator(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common, int pinTypeToUse, Pin pins, int iconNumber)
    : Operator(id, serial, type, parent, common), pinType(pinTypeToUse)
{
    setIconNumber(iconNumber);
    if (pins != Pin::outletOnly)
        getInlets()->addPin(0, {}, pinType, pinType == Pins::data);
    if (pins != Pin::inletOnly)
        getOutlets()->addPin(0, {}, pinType, false);
    outlet = createOutlet(0);
}

bool PassThroughOperator::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // A value sent to a memory pin is refused, not ignored: the false goes back to the sender.
    if (pinType == Pins::memory)
        return false;
    return outlet->sendLast(value, state);
}

void PassThroughOperator::attachMemory(vm::PinnedObject* memory)
{
    // Stopping at a memory already passed ends a chain that loops back on itself.
    if (pinType != Pins::memory || memory == memoryPassed)
        return;

    // Must be set before the outlet passes the memory on, or a looped chain would return here
    // without end.
    memoryPassed = memory;
    outlet->propagateMemory(memory);
}

} // namespace operators
