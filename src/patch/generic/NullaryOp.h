#pragma once

#include "patch/generic/GenericOpDescriptors.h"
#include "patch/operators/Operator.h"

#include <atomic>

class AttrBool;

namespace module
{

/**
    A constant: sends its descriptor's value when anything arrives at "call",
    on the tick after requestSend(), and once at the start of a run (its reset)
    while "setupEvent" is on, its outlet is connected and nothing has arrived
    at "call" yet in that run.
*/
class NullaryOp : public Operator
{
public:
    NullaryOp(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common,
              const NullaryDescriptor& descriptor);

    /** Any thread (the graph editor's "Send Value"): the next tick sends the constant. */
    void requestSend() noexcept { sendPending.store(1, std::memory_order_seq_cst); }

    const NullaryDescriptor& getDescriptor() const noexcept { return descriptor; }

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void onReset(dataflow::CallState& state) override;
    void onTick(dataflow::CallState& state) override;

private:
    bool sendValue(dataflow::CallState& state);

    const NullaryDescriptor& descriptor;
    AttrBool* setupEvent = nullptr;
    Outlet* outlet = nullptr;
    std::atomic<std::uint8_t> sendPending{0};
};

} // namespace module
