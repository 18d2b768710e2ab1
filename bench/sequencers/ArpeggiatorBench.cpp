#include "patch/dataflow/CallState.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "support/HeapCounter.h"
#include "support/OperatorEngine.h"
#include "timing/scales/Scales.h"
#include "timing/scales/ScalesConduit.h"
#include "values/attributes/AttrEnum.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

namespace
{
/**
    One arpeggiator holding state.range(0) notes, every step on, at "1/32"
    (120 ticks a step): the cost of one patch tick of the operator, averaged
    over the ticks between and on the steps. At 999 BPM and 44.1 kHz a patch
    tick comes every 2.76 samples (62.6 µs), the tightest the tick budget gets.
    The heap requests and mutex locks made while ticking are reported too; both
    must stay 0, and the time flat as the number of held notes grows.
*/
void arpeggiatorTick(benchmark::State& state)
{
    const int numHeld = (int)state.range(0);
    testsupport::OperatorEngine engine(16 << 20);
    std::mt19937 random(1);
    scale::Scales scales;
    scales.addBuiltInScales();
    scale::ScalesConduit conduit(scales);
    conduit.takeNewest();

    ArpeggiatorOperator::Services services;
    services.random = &random;
    services.scales = &conduit;
    ArpeggiatorOperator op(1, 1, ArpeggiatorOperator::typeId, nullptr, engine.common, services);
    op.initialiseRuntime();
    op.triggerMod().setValue(1);
    op.duration().setValue(16);

    dataflow::CallState call(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                             true, 0, 0);
    for (int n = 0; n < numHeld; ++n)
        op.receive(ArpeggiatorOperator::midiInletKey, engine.factory.makeNoteOn(n, 100, 1, false), call);

    std::int64_t ticks = 0, allocations = 0, locks = 0;
    for (auto _ : state)
    {
        HeapCounter counter;
        for (int i = 0; i < 1200; ++i)
            op.onTick(call);
        allocations += counter.allocations();
        locks += counter.locks();
        ticks += 1200;
        // Ten steps' values: collected outside the count, as the engine does between blocks.
        engine.heap.collect();
    }

    state.SetItemsProcessed(ticks);
    state.counters["heapRequests"] = (double)allocations;
    state.counters["locks"] = (double)locks;
    state.counters["perTick"] =
        benchmark::Counter((double)ticks, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    op.cleanRunState();
}
BENCHMARK(arpeggiatorTick)->Arg(1)->Arg(16)->Arg(128)->Unit(benchmark::kMicrosecond);
} // namespace
