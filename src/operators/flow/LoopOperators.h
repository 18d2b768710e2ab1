#pragma once

#include "patch/operators/Operator.h"
#include "patch/cables/Outlet.h"

namespace operators
{

/**
    The loops run to their end inside the receive that starts them, so their
    whole body happens within one tick. They share two bytes of the tick's
    dispatch record: "in loop", set while any loop of the dispatch runs, and
    "break", set by "break" and taken by the innermost running loop, which
    clears it and restores the in-loop byte of the loop around it on every way
    out. A loop called again from its own body refuses with "module is not
    reenterant".

    Every pass counts as a call of the tick, also when nothing is connected to
    the loop's outlet, so that a runaway loop ends with "call count exceeded"
    within its tick. Audio thread for everything but construction.
*/
class LoopOperator : public Operator
{
public:
    static constexpr int inLoopFlag = 0;
    static constexpr int breakFlag = 1;

    void resetRunState() override { running = false; }

protected:
    using Operator::Operator;

    /** Enters the loop (false, with the error raised, when it runs already), runs `body`, leaves it. */
    template <typename Body>
    bool runLoop(dataflow::CallState& state, Body&& body);

    /**
        Sends one pass's value, made by `make` only when the outlet has a
        connection; false ends the loop with a refusal. A pass through an
        empty outlet still counts as a call.
    */
    template <typename MakeValue>
    bool pass(Outlet& outlet, MakeValue&& make, dataflow::CallState& state)
    {
        if (outlet.isConnected())
            return outlet.send(make(), state);
        return ++state.calls <= state.callLimit || callCountExceeded();
    }

    static bool breakRequested(const dataflow::CallState& state) noexcept { return state.flags[breakFlag] != 0; }

    /** Raises "module is not reenterant" and answers true while the loop runs. */
    bool refusesReentry();

private:
    bool callCountExceeded();

    bool running = false;
};

/**
    "for" (237): "begin", "end", "increment" (numbers, defaults 0, 1, 1) and
    "call", which sends begin, begin + increment, ... through "value" while
    short of end (end itself is never sent); integers when all three are
    integers, floats otherwise. An increment of 0 sends nothing.
*/
class ForOperator final : public LoopOperator
{
public:
    ForOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    bool countIntegers(std::int64_t begin, std::int64_t end, std::int64_t increment, dataflow::CallState& state);
    bool countFloats(double begin, double end, double increment, dataflow::CallState& state);

    Outlet* outlet = nullptr;
};

/** "for each" (238): sends each element of an array, or each entry of a map as a (key, value) tuple. */
class ForEachOperator final : public LoopOperator
{
public:
    ForEachOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;

private:
    Outlet* outlet = nullptr;
};

/** "break" (292): ends the innermost running loop; outside any loop "no for loop to break". */
class BreakFor final : public Operator
{
public:
    BreakFor(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common);

    bool doReceive(int inlet, const vm::Object* value, dataflow::CallState& state) override;
};

} // namespace operators
