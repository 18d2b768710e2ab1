#include "support/OperatorRig.h"

#include "values/attributes/PodAttrBase.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

namespace delaybench
{

using opbench::OperatorRig;

constexpr int midiDelayType = 29;

/**
    The unit is one patch tick of a "MIDI delay" that holds `range(0)` pending
    notes while one falls due and one arrives each tick. The cost should stay
    flat as the number held grows: a tick touches only what it sends.
*/
void BM_MidiDelayTickWhileHoldingNotes(benchmark::State& state)
{
    const auto held = static_cast<int>(state.range(0));
    OperatorRig rig(32 << 20);
    auto& delay = rig.make(midiDelayType, [](Operator& op)
                           { dynamic_cast<AttrBool*>(op.findPersistable("matchNotes"))->setValue(false); });
    rig.wire(delay, 0, rig.sink, 0, 1);
    rig.install();

    auto& factory = rig.factory;
    const auto* note = factory.makeNoteOn(60, 100, 1, false);
    factory.pin(note);
    auto tick = OperatorRig::tickAt(0);
    // One note due at each of the next `held` ticks.
    for (int n = 0; n < held; ++n)
    {
        delay.receive(0, factory.makeInt(n), tick);
        delay.receive(1, note, tick);
    }
    delay.receive(0, factory.makeInt(held - 1), tick);

    opbench::Tally tally;
    for (auto _ : state)
        tally.measure(
            [&]
            {
                // Each patch tick has a call state of its own, with its call count from 0.
                tick.calls = 0;
                delay.runTick(tick);
                delay.receive(1, note, tick);
                ++tick.tick;
            });

    if (rig.sink.count != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("not one note a tick");
    tally.report(state, static_cast<double>(state.iterations()), "ns_per_tick");
    factory.unpin(note);
}

} // namespace delaybench

BENCHMARK(delaybench::BM_MidiDelayTickWhileHoldingNotes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
