#pragma once

#include "patch/operators/Operator.h"

namespace operators
{

/**
    Forwards whatever arrives at inlet 0 through outlet 0: the "thru"
    operators and the inner pin modules of a macro ("data outlet", "MIDI
    inlet", "MIDI outlet", "memory inlet", "memory outlet"). A pin module lacks
    the pin on its macro's side, but the runtime inlet and outlet always
    exist, since the macro's cables end at them.

    The memory kinds pass a variable's memory on to everything behind them,
    once per snapshot, and forward nothing else. Audio thread but for
    construction.
*/
class PassThroughOperator final : public Operator
{
public:
    enum class Pin
    {
        inletOnly,
        outletOnly,
        both
    };

    PassThroughOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, int pinType,
                        Pin pins, int iconNumber);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
    void attachMemory(vm::PinnedObject* memory) override;
    void outletsConnected() override { memoryPassed = nullptr; }

private:
    const int pinType;
    Outlet* outlet = nullptr;
    vm::PinnedObject* memoryPassed = nullptr;
};

} // namespace operators
