#include "support/OperatorRig.h"

#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using opbench::OperatorRig;

constexpr int forType = 237, orderType = 230, addType = 21, memoryType = 152, storeType = 155, loadType = 156;
constexpr int sendType = 197, receiveType = 200;

/**
    The unit is one pass: "for" sends i, "data order" hands it to "add" as a and calls it, the sum goes to
    "memory store".
*/
void BM_ForOf10000PassesThroughAddIntoMemoryStore(benchmark::State& state)
{
    constexpr int passes = 10000;
    OperatorRig rig;
    auto& loop = rig.make(forType);
    auto& order = rig.make(orderType);
    auto& add = rig.make(addType);
    auto& memory = rig.make(memoryType);
    auto& store = rig.make(storeType);
    auto& load = rig.make(loadType);
    rig.wire(loop, 0, order, 0);
    rig.wire(order, 0, add, 0);
    rig.wire(order, 1, add, 2);
    rig.wire(add, 0, store, 1);
    rig.wire(memory, 0, store, 0, 2);
    rig.wire(store, 0, load, 0, 2);
    rig.wire(load, 1, rig.sink, 0);
    rig.install();

    const auto* end = rig.factory.makeInt(passes);
    const auto* one = rig.factory.makeInt(1);
    const auto* signal = rig.factory.makeSignal();
    opbench::Tally tally;
    for (auto _ : state)
    {
        tally.measure(
            [&]
            {
                auto tick = OperatorRig::tickAt(0);
                loop.receive(1, end, tick);
                add.receive(1, one, tick);
                loop.receive(3, signal, tick);
                load.receive(1, signal, tick);
            });
        rig.heap.collect();
    }

    const auto* result = vm::objectCast<vm::IntObj>(rig.sink.last);
    if (result == nullptr || result->getValue() != passes)
        state.SkipWithError("the memory does not hold the last sum");
    tally.report(state, static_cast<double>(state.iterations()) * passes, "ns_per_unit");
}

/**
    The unit is one cable hop along a chain of 100 "send data" and "receive data" pairs: a send to its
    receive over the implicit cable, or a receive to the next send; comparable to a forwarder hop.
*/
void BM_SendReceiveHopAlongAChainOf100(benchmark::State& state)
{
    constexpr int pairs = 100;
    constexpr int ticksPerBlock = 64;
    OperatorRig rig;
    std::vector<Operator*> sends, receives;
    for (int k = 0; k < pairs; ++k)
    {
        sends.push_back(&rig.make(sendType));
        receives.push_back(&rig.make(receiveType));
        rig.wire(*sends.back(), 0, *receives.back(), 0);
        if (k > 0)
            rig.wire(*receives[static_cast<size_t>(k - 1)], 0, *sends.back(), 0);
    }
    rig.wire(*receives.back(), 0, rig.sink, 0);
    rig.install();

    const auto* value = rig.factory.makeInt(7);
    opbench::Tally tally;
    for (auto _ : state)
        tally.measure(
            [&]
            {
                for (int t = 0; t < ticksPerBlock; ++t)
                {
                    auto tick = OperatorRig::tickAt(t);
                    sends.front()->receive(0, value, tick);
                }
            });

    if (rig.sink.last != value)
        state.SkipWithError("the value did not arrive");
    // Each pair is two hops: into its receive, and out to the next send (or the sink).
    tally.report(state, static_cast<double>(state.iterations()) * ticksPerBlock * pairs * 2, "ns_per_unit");
}

} // namespace

BENCHMARK(BM_ForOf10000PassesThroughAddIntoMemoryStore)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendReceiveHopAlongAChainOf100)->Iterations(1563)->Unit(benchmark::kMicrosecond);
