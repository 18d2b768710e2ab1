#include "support/OperatorRig.h"

#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

using opbench::OperatorRig;

constexpr int addType = 21, getElementType = 165;

/** One operator of `type` with each outlet wired to the rig's sink. */
Operator& makeWiredToSink(OperatorRig& rig, int type)
{
    auto& op = rig.make(type);
    for (int k = 0; k < op.getNumOutlets(); ++k)
        rig.wire(op, k, rig.sink, k);
    rig.install();
    return op;
}

/** Sends `value` to `inlet` 64 times per iteration, each call standing for `workPerCall` units. */
void runCalls(benchmark::State& state, OperatorRig& rig, Operator& op, int inlet, const vm::Object* value,
              double workPerCall)
{
    constexpr int callsPerBlock = 64;
    opbench::Tally tally;
    const std::vector<const vm::Object*> block(callsPerBlock, value);
    const auto refused = rig.feed(state, op, inlet, block, tally);
    if (refused != 0 || rig.sink.last == nullptr)
        state.SkipWithError("the operator refused its input");
    tally.report(state, static_cast<double>(state.iterations()) * callsPerBlock * workPerCall, "ns_per_unit");
}

void setUp(Operator& op, int inlet, const vm::Object* value)
{
    auto call = OperatorRig::tickAt(0);
    call.playing = false;
    op.receive(inlet, value, call);
}

// The unit is one "add" of two integers: store, call, compute, send.
void BM_AddScalar(benchmark::State& state)
{
    OperatorRig rig;
    auto& add = makeWiredToSink(rig, addType);
    setUp(add, 0, rig.factory.makeInt(1000));
    setUp(add, 1, rig.factory.makeInt(2000));
    runCalls(state, rig, add, 2, rig.factory.makeSignal(), 1.0);
}

// The unit is one hop along a chain of 100 "add" operators, each holding two integers and passing
// its new sum on to the next one's trigger: call, compute, make and send, in the same chain and
// with the same collection per block as the forwarder's and the add-one chain's hops.
void BM_AddAlongAChainOf100PerHop(benchmark::State& state)
{
    constexpr int length = 100;
    constexpr int ticksPerBlock = 64;
    OperatorRig rig;
    std::vector<Operator*> adds;
    for (int k = 0; k < length; ++k)
    {
        adds.push_back(&rig.make(addType));
        setUp(*adds.back(), 0, rig.factory.makeInt(1000));
        setUp(*adds.back(), 1, rig.factory.makeInt(2000 + k));
        if (k > 0)
            rig.wire(*adds[static_cast<size_t>(k - 1)], 0, *adds.back(), 2);
    }
    rig.wire(*adds.back(), 0, rig.sink, 0);
    rig.install();

    const auto* signal = rig.factory.makeSignal();
    opbench::Tally tally;
    for (auto _ : state)
        tally.measure(
            [&]
            {
                for (int t = 0; t < ticksPerBlock; ++t)
                {
                    auto tick = OperatorRig::tickAt(t);
                    adds.front()->receive(2, signal, tick);
                }
                rig.heap.collect();
            });

    const auto* last = vm::objectCast<vm::IntObj>(rig.sink.last);
    if (last == nullptr || last->getValue() != 1000 + 2000 + length - 1)
        state.SkipWithError("the chain did not pass its sums on");
    tally.report(state, static_cast<double>(state.iterations()) * ticksPerBlock * length, "ns_per_unit");
}

// The unit is one element of two 1,000-element arrays added pairwise. With large
// values every sum is a new integer on the real-time pool; with small ones the
// sums are the factory's cached integers, which leaves the operator's own walk.
void addArrays(benchmark::State& state, std::int64_t offset)
{
    constexpr int length = 1000;
    OperatorRig rig;
    auto& add = makeWiredToSink(rig, addType);
    for (int inlet = 0; inlet < 2; ++inlet)
    {
        auto* array = rig.factory.makeArray(length);
        for (int i = 0; i < length; ++i)
            array->set(i, rig.factory.makeInt(i % 8 + offset));
        setUp(add, inlet, array);
    }
    runCalls(state, rig, add, 2, rig.factory.makeSignal(), length);
}

void BM_AddArraysPerElement(benchmark::State& state)
{
    addArrays(state, 100);
}

void BM_AddArraysOfCachedIntegersPerElement(benchmark::State& state)
{
    addArrays(state, 0);
}

// The unit is one "get element" of the last key of a 10,000-entry map (a lookup walks the entries).
void BM_GetElementOf10000EntryMap(benchmark::State& state)
{
    constexpr int entries = 10000;
    OperatorRig rig;
    auto& getElement = makeWiredToSink(rig, getElementType);
    auto* map = rig.factory.makeMap();
    for (int i = 0; i < entries; ++i)
        map->set(rig.factory.makeInt(i + 100), rig.factory.makeInt(i));

    setUp(getElement, 0, map);
    setUp(getElement, 1, rig.factory.makeInt(entries - 1 + 100));
    runCalls(state, rig, getElement, 2, rig.factory.makeSignal(), 1.0);
}

BENCHMARK(BM_AddScalar)->Iterations(20000);
BENCHMARK(BM_AddAlongAChainOf100PerHop)->Iterations(1563)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddArraysPerElement)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddArraysOfCachedIntegersPerElement)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetElementOf10000EntryMap)->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
