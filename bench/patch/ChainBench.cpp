/*
 * Times a value passing down 100 linked operators into a sink, once with 1 added at each hop and
 * once merely forwarded, beside a plain chain of virtual calls of the same length. The template
 * builds pool, heap, operators and cables, then sends 64 ticks per iteration into the first
 * operator and collects the heap after them. The value that reaches the end is checked against the
 * number of hops, so a broken chain reports an error instead of a time.
 */
#include "support/HeapCounter.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "patch/cables/Connection.h"
#include "patch/cables/Outlet.h"
#include "patch/dataflow/CallState.h"
#include "patch/operators/Operator.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <vector>

namespace
{

/** Adds 1 to every integer it receives and sends the sum on, as its receive's last step. */
class AddOne : public Operator
{
public:
    AddOne(int id, const CommonOpObjs& common) : Operator(id, id, 139, nullptr, common)
    {
        // The cables built in chainOf100 leave from outlet 0, so the number must match theirs.
        outlet = createOutlet(0);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState& state) override
    {
        // The cast is unchecked. It holds because the chain is started with an integer and each
        // AddOne sends an integer on.
        const auto* number = static_cast<const vm::IntObj*>(value);
        return outlet->sendIntLast(number->getValue() + 1, state);
    }

    // Tells chainOf100 which final sum to expect from this kind of hop.
    static constexpr std::int64_t addsPerHop = 1;
    Outlet* outlet = nullptr;
};

/** Sends every value on unchanged, as its receive's last step: the dispatch alone, without making values. */
class Forward : public Operator
{
public:
    Forward(int id, const CommonOpObjs& common) : Operator(id, id, 1, nullptr, common)
    {
        outlet = createOutlet(0);
    }

    bool doReceive(int, const vm::Object* value, dataflow::CallState& state) override
    {
        // Passes the same pointer along, so the sink ends up with the very object the chain was
        // started with.
        return outlet->sendLast(value, state);
    }

    static constexpr std::int64_t addsPerHop = 0;
    Outlet* outlet = nullptr;
};

/** Keeps the last value of the chain. */
class Sink : public Operator
{
public:
    Sink(int id, const CommonOpObjs& common) : Operator(id, id, 1, nullptr, common) {}

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        last = value;
        return true;
    }

    const vm::Object* last = nullptr;
};

// Both kinds of chain use these two sizes, which keeps their times per hop comparable.
constexpr int chainLength = 100;
constexpr int ticksPerBlock = 64;

template <class Hop>
void chainOf100(benchmark::State& benchState)
{
    // The order of these locals matters: the operators come later and are therefore destroyed
    // first, while the pool, heap and factory that `common` points to still exist.
    rt::MemoryPool pool(16 << 20);
    vm::Heap heap(pool);
    vm::ObjectFactory factory(heap);
    PrintBuffer console(1 << 15);
    std::atomic<std::int32_t> pending{0};
    CommonOpObjs common{&pool, &factory, &console, &pending};

    std::vector<std::unique_ptr<Operator>> ops;
    for (int id = 1; id <= chainLength; ++id)
        ops.push_back(std::make_unique<Hop>(id, common));
    // The sink takes the number after the last hop, 101, so that no two operators share an id.
    auto sinkOwner = std::make_unique<Sink>(chainLength + 1, common);
    auto* sink = sinkOwner.get();
    ops.push_back(std::move(sinkOwner));

    std::vector<std::unique_ptr<Connection>> connections;
    // 101 operators give 100 cables; the sink is last and gets none of its own.
    for (size_t i = 0; i + 1 < ops.size(); ++i)
    {
        patch::CableId cable(ops[i]->getId(), 0, ops[i + 1]->getId(), 0, 0);
        connections.push_back(std::make_unique<Connection>(cable, ops[i].get(), ops[i + 1].get()));
        // The operator is given a bare pointer; `connections` owns the cable and must outlive the
        // ticks.
        ops[i]->installConnections({{0, {connections.back().get()}}});
    }

    auto* first = ops.front().get();
    const auto* start = factory.makeInt(0);
    std::int64_t ticks = 0;
    std::int64_t allocationsDuringTicks = 0;
    std::int64_t locksDuringTicks = 0;
    std::int64_t lastSum = 0;
    double collectSeconds = 0.0;
    const auto runStart = std::chrono::steady_clock::now();

    for (auto _ : benchState)
    {
        // Opened before the ticks and read after collect(), so the counts cover both.
        const HeapCounter counter;
        for (int t = 0; t < ticksPerBlock; ++t)
        {
            // A new state per tick starts with the full depth and call limits; the tick number
            // keeps rising across iterations.
            dataflow::CallState state(dataflow::CallState::defaultDepthLimit,
                                      dataflow::CallState::defaultCallLimit, true, ticks++, 0);
            first->receive(0, start, state);
        }
        // Read before collect(), because the sink holds a bare pointer and the collection may free
        // the integer behind it.
        lastSum = static_cast<const vm::IntObj*>(sink->last)->getValue();
        // Blocks collect the heap between ticks, as the engine does.
        const auto collectStart = std::chrono::steady_clock::now();
        heap.collect();
        collectSeconds +=
            std::chrono::duration<double>(std::chrono::steady_clock::now() - collectStart).count();
        allocationsDuringTicks += counter.allocations();
        locksDuringTicks += counter.locks();
    }

    const double runSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - runStart).count();
    // Share of the loop's wall-clock time: 0.02 s of collecting in a 0.1 s run gives 20. The test
    // avoids dividing by zero.
    benchState.counters["collect_share_%"] = runSeconds > 0.0 ? 100.0 * collectSeconds / runSeconds : 0.0;

    // Starting from 0, 100 adders must end at 100 and 100 forwarders at 0. Only the last tick of
    // the last block is checked.
    if (lastSum != chainLength * Hop::addsPerHop)
        benchState.SkipWithError("the chain lost its count");

    // 1563 iterations of 64 ticks over 100 cables make 10,003,200 hops.
    const double hops = static_cast<double>(benchState.iterations()) * ticksPerBlock * chainLength;
    benchState.counters["ns_per_hop"] =
        benchmark::Counter(hops, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    benchState.counters["ticks"] = static_cast<double>(ticks);
    benchState.counters["heap_allocs_in_ticks"] = static_cast<double>(allocationsDuringTicks);
    benchState.counters["mutex_locks_in_ticks"] = static_cast<double>(locksDuringTicks);
}

void BM_ChainOf100AddersPerHop(benchmark::State& state)
{
    chainOf100<AddOne>(state);
}

// The gap between this time and the adders' is what reading, adding and sending a number costs on
// top of the dispatch.
void BM_ChainOf100ForwardersPerHop(benchmark::State& state)
{
    chainOf100<Forward>(state);
}

/** The reference for a hop: a plain C++ chain adding 1 through one virtual call per hop, on a
    machine integer that nothing boxes or collects. */
class PlainHop
{
public:
    virtual ~PlainHop() = default;
    virtual std::int64_t receive(std::int64_t value) const = 0;

    // Not owned: the vector in the benchmark holds the hops and sets this once all of them exist.
    // It stays null in the end hop, which never reads it.
    const PlainHop* next = nullptr;
};

class PlainAddOne final : public PlainHop
{
public:
    // Follows `next` without a null test, so a chain must finish with a PlainEnd.
    std::int64_t receive(std::int64_t value) const override { return next->receive(value + 1); }
};

class PlainEnd final : public PlainHop
{
public:
    std::int64_t receive(std::int64_t value) const override { return value; }
};

void BM_PlainVirtualChainOf100PerHop(benchmark::State& benchState)
{
    std::vector<std::unique_ptr<PlainHop>> hops;
    for (int i = 0; i < chainLength; ++i)
        hops.push_back(std::make_unique<PlainAddOne>());
    hops.push_back(std::make_unique<PlainEnd>());
    for (size_t i = 0; i + 1 < hops.size(); ++i)
        hops[i]->next = hops[i + 1].get();

    const PlainHop* first = hops.front().get();
    std::int64_t lastSum = 0;

    for (auto _ : benchState)
    {
        for (int t = 0; t < ticksPerBlock; ++t)
        {
            // Hides the pointer's value from the optimiser, which could otherwise work out the
            // fixed result in advance and drop the calls.
            benchmark::DoNotOptimize(first);
            lastSum = first->receive(0);
            benchmark::DoNotOptimize(lastSum);
        }
    }

    if (lastSum != chainLength)
        benchState.SkipWithError("the chain lost its count");

    const double hopCount = static_cast<double>(benchState.iterations()) * ticksPerBlock * chainLength;
    benchState.counters["ns_per_hop"] =
        benchmark::Counter(hopCount, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// 10^5 ticks: 1563 blocks of 64 ticks.
BENCHMARK(BM_ChainOf100AddersPerHop)->Iterations(1563)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ChainOf100ForwardersPerHop)->Iterations(1563)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainVirtualChainOf100PerHop)->Iterations(1563)->Unit(benchmark::kMicrosecond);

} // namespace
