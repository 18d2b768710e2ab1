#pragma once

#include "patch/operators/Operator.h"

class AttrString;

namespace operators
{

/**
    "send data" (197), "send MIDI" (257), "send memory" (264): what arrives
    leaves along the implicit cables the runtime connections draw to every
    receive of the same kind and "label" at the same level (see
    ConnectionSet::findImplicitCables). A changed label counts from the next
    snapshot. The graph shows the label. The memory kind relays a variable's
    memory to its receives, which pass it on like a memory pass-through.
*/
class SendOperator final : public Operator
{
public:
    SendOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, int pinType);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    juce::String getDisplayText() override;
    void attachMemory(vm::PinnedObject* memory) override;
    void outletsConnected() override { memoryPassed = nullptr; }

private:
    const int pinType;
    AttrString* label = nullptr;
    Outlet* outlet = nullptr;
    vm::PinnedObject* memoryPassed = nullptr;
};

/** "receive data" (200), "receive MIDI" (175), "receive memory" (265): sends on what its sends deliver. */
class ReceiveOperator final : public Operator
{
public:
    ReceiveOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, int pinType);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    juce::String getDisplayText() override;
    void attachMemory(vm::PinnedObject* memory) override;
    void outletsConnected() override { memoryPassed = nullptr; }

private:
    const int pinType;
    AttrString* label = nullptr;
    Outlet* outlet = nullptr;
    vm::PinnedObject* memoryPassed = nullptr;
};

} // namespace operators
