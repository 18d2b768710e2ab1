/*
 * Lets a variable, its stores and its loads work on one cell through a shared pointer.
 * afterConnect sends the cell's address down the memory cables, and each user keeps it and passes
 * it on. Later stores and loads go straight to the cell, without the variable taking part. The
 * users' pointers have to be cleared by outletsConnected before the address goes round again, or
 * attachMemory would take it for already seen and not pass it to new cables.
 */
#include "operators/flow/MemoryOperators.h"

#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ObjectFactory.h"

namespace operators
{

VariableOperator::VariableOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(7);
    // Asks for the afterConnect call, from which the cell's address is sent out.
    setRuntimeFlags(wantsAfterConnect);
    getOutlets()->addPin(0, {}, Pins::memory, false);
    outlet = createOutlet(0);
}

void VariableOperator::afterConnect()
{
    outlet->propagateMemory(&getHeldValue());
}

void VariableOperator::resetRunState()
{
    getHeldValue().set(getFactory()->makeUndefined());
}

//==============================================================================
MemoryUser::MemoryUser(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    setIconNumber(7);
    getInlets()->addPin(0, {}, Pins::memory, false);
    getOutlets()->addPin(0, {}, Pins::memory, false);
    memoryOutlet = createOutlet(0);
}

void MemoryUser::attachMemory(vm::PinnedObject* given)
{
    // Stopping at the memory already held ends a chain that loops back on itself.
    if (given == memory)
        return;

    // Set before passing on, so that a chain leading back here meets the test above and ends.
    memory = given;
    memoryOutlet->propagateMemory(given);
}

//==============================================================================
WriteVariableOperator::WriteVariableOperator(int id, int serial, TypeId type, Operator* parent,
                                             const CommonOpObjs& common)
    : MemoryUser(id, serial, type, parent, common)
{
    getInlets()->addPin(1, "value", Pins::data, false);
}

bool WriteVariableOperator::doReceive(int, const vm::Object* value, dataflow::CallState&)
{
    // Without a memory the value is dropped, yet the answer is true, so an unconnected store does
    // not stop the dispatch.
    if (auto* memory = getMemory())
        memory->set(value);
    return true;
}

//==============================================================================
ReadVariableOperator::ReadVariableOperator(int id, int serial, TypeId type, Operator* parent,
                                           const CommonOpObjs& common)
    : MemoryUser(id, serial, type, parent, common)
{
    getInlets()->addPin(1, "read", Pins::data, true);
    getOutlets()->addPin(1, "value", Pins::data, false);
    valueOutlet = createOutlet(1);
}

bool ReadVariableOperator::doReceive(int, const vm::Object*, dataflow::CallState& state)
{
    auto* memory = getMemory();
    if (memory == nullptr)
        return true;
    return valueOutlet->send(memory->getObject(), state);
}

} // namespace operators
