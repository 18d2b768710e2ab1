#include "support/HeapCounter.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "operators/BuiltInOperators.h"
#include "patch/CallState.h"
#include "patch/Connection.h"
#include "patch/OperatorFactoryImpl.h"
#include "values/heap/Heap.h"
#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

namespace
{

/** Keeps what arrives. */
class LastValue : public Operator
{
public:
    explicit LastValue(const CommonOpObjs& common) : Operator(1000, 1000, 1, nullptr, common) {}

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        last = value;
        return true;
    }

    const vm::Object* last = nullptr;
};

/** One operator made by the factory, its outlets wired to a sink, on its own pool and heap. */
struct Rig
{
    explicit Rig(int type)
    {
        services.realTime.pool = &pool;
        services.realTime.values = &factory;
        services.realTime.console = &console;
        services.realTime.argumentsPending = &pending;
        services.realTime.random = &random;
        operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*operatorFactory);

        op = operatorFactory->createOperator(1, 1, type, nullptr);
        std::map<int, std::vector<Connection*>> routes;
        for (int k = 0; k < op->getNumOutlets(); ++k)
        {
            cables.push_back(std::make_unique<Connection>(patch::CableId(1, k, 1000, k, 0), op.get(), &sink));
            routes[k].push_back(cables.back().get());
        }
        op->installConnections(routes);
        op->initialiseRuntime();
    }

    ~Rig() { op->cleanRunState(); }

    /** Runs `calls` values into `inlet`, a block of them per iteration, collecting the heap between blocks.
     */
    void run(benchmark::State& state, int inlet, const vm::Object* value, double workPerCall)
    {
        constexpr int callsPerBlock = 64;
        std::int64_t allocations = 0, locks = 0, refused = 0;
        for (auto _ : state)
        {
            const HeapCounter counter;
            for (int n = 0; n < callsPerBlock; ++n)
            {
                dataflow::CallState call(dataflow::CallState::defaultDepthLimit,
                                         dataflow::CallState::defaultCallLimit, true, n, 0);
                refused += op->receive(inlet, value, call) ? 0 : 1;
            }
            allocations += counter.allocations();
            locks += counter.locks();
            heap.collect();
        }
        if (refused != 0 || sink.last == nullptr)
            state.SkipWithError("the operator refused its input");

        const double units = static_cast<double>(state.iterations()) * callsPerBlock * workPerCall;
        state.counters["ns_per_unit"] =
            benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
        state.counters["heap_allocs"] = static_cast<double>(allocations);
        state.counters["mutex_locks"] = static_cast<double>(locks);
    }

    rt::MemoryPool pool{16 << 20};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};
    PrintBuffer console{1 << 15};
    std::atomic<std::int32_t> pending{0};
    std::mt19937 random;
    OperatorServices services;
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    LastValue sink{CommonOpObjs{&pool, &factory, &console, &pending}};
    std::vector<std::unique_ptr<Connection>> cables;
    std::unique_ptr<Operator> op;
};

constexpr int addType = 21, getElementType = 165;

// The unit is one "add" of two integers: store, call, compute, send.
void BM_AddScalar(benchmark::State& state)
{
    Rig rig(addType);
    dataflow::CallState setup(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0);
    rig.op->receive(0, rig.factory.makeInt(1000), setup);
    rig.op->receive(1, rig.factory.makeInt(2000), setup);
    rig.run(state, 2, rig.factory.makeSignal(), 1.0);
}

// The unit is one element of two 1,000-element arrays added pairwise. With large
// values every sum is a new integer on the real-time pool; with small ones the
// sums are the factory's cached integers, which leaves the operator's own walk.
void addArrays(benchmark::State& state, std::int64_t offset)
{
    constexpr int length = 1000;
    Rig rig(addType);
    dataflow::CallState setup(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0);
    for (int inlet = 0; inlet < 2; ++inlet)
    {
        auto* array = rig.factory.makeArray(length);
        for (int i = 0; i < length; ++i)
            array->set(i, rig.factory.makeInt(i % 8 + offset));
        rig.op->receive(inlet, array, setup);
    }
    rig.run(state, 2, rig.factory.makeSignal(), length);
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
    Rig rig(getElementType);
    auto* map = rig.factory.makeMap();
    for (int i = 0; i < entries; ++i)
        map->set(rig.factory.makeInt(i + 100), rig.factory.makeInt(i));

    dataflow::CallState setup(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                              false, 0, 0);
    rig.op->receive(0, map, setup);
    rig.op->receive(1, rig.factory.makeInt(entries - 1 + 100), setup);
    rig.run(state, 2, rig.factory.makeSignal(), 1.0);
}

BENCHMARK(BM_AddScalar)->Iterations(20000);
BENCHMARK(BM_AddArraysPerElement)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddArraysOfCachedIntegersPerElement)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GetElementOf10000EntryMap)->Iterations(50)->Unit(benchmark::kMicrosecond);

} // namespace
