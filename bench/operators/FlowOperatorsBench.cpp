#include "support/HeapCounter.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "operators/BuiltInOperators.h"
#include "patch/Arguments.h"
#include "patch/CallState.h"
#include "patch/Connection.h"
#include "patch/OperatorFactoryImpl.h"
#include "values/attributes/CnPodAttrBase.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/PinnedObject.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace
{

/** Keeps what arrives. */
class LastValue : public Operator
{
public:
    LastValue(int id, const CommonOpObjs& common) : Operator(id, id, 1, nullptr, common) {}

    bool doReceive(int, const vm::Object* value, dataflow::CallState&) override
    {
        last = value;
        return true;
    }

    const vm::Object* last = nullptr;
};

/** Operators made by the factory on their own pool and heap, wired by hand as a snapshot wires them. */
struct Rig
{
    Rig()
    {
        services.realTime.pool = &pool;
        services.realTime.values = &factory;
        services.realTime.console = &console;
        services.realTime.argumentsPending = &pending;
        services.realTime.random = &random;
        operatorFactory = std::make_unique<OperatorFactoryImpl>(services);
        operators::registerBuiltInOperators(*operatorFactory);
    }

    ~Rig()
    {
        for (auto& op : ops)
            op->cleanRunState();
    }

    Operator& make(int type)
    {
        const int id = static_cast<int>(ops.size()) + 1;
        ops.push_back(operatorFactory->createOperator(id, id, type, nullptr));
        ops.back()->applyPendingArguments();
        ops.back()->initialiseRuntime();
        return *ops.back();
    }

    void wire(Operator& source, int outlet, Operator& destination, int inlet, int kind = 0)
    {
        cables.push_back(std::make_unique<Connection>(
            patch::CableId(source.getId(), outlet, destination.getId(), inlet, kind), &source, &destination));
        routes[&source][outlet].push_back(cables.back().get());
    }

    void install()
    {
        for (auto& op : ops)
            op->installConnections(routes[op.get()]);
        for (auto& op : ops)
            if (op->hasRuntimeFlag(Operator::wantsAfterConnect))
                op->afterConnect();
    }

    rt::MemoryPool pool{16 << 20};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};
    PrintBuffer console{1 << 15};
    std::atomic<std::int32_t> pending{0};
    std::mt19937 random;
    OperatorServices services;
    std::unique_ptr<OperatorFactoryImpl> operatorFactory;
    std::vector<std::unique_ptr<Operator>> ops;
    std::vector<std::unique_ptr<Connection>> cables;
    std::map<Operator*, std::map<int, std::vector<Connection*>>> routes;
};

constexpr int forType = 237, orderType = 230, addType = 21, memoryType = 152, storeType = 155, loadType = 156;
constexpr int sendType = 197, receiveType = 200;

void report(benchmark::State& state, double units, std::int64_t allocations, std::int64_t locks)
{
    state.counters["ns_per_unit"] =
        benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs"] = static_cast<double>(allocations);
    state.counters["mutex_locks"] = static_cast<double>(locks);
}

/** The unit is one pass: "for" sends i, "data order" hands it to "add" as a and calls it, the sum goes to "memory store". */
void BM_ForOf10000PassesThroughAddIntoMemoryStore(benchmark::State& state)
{
    constexpr int passes = 10000;
    Rig rig;
    auto& loop = rig.make(forType);
    auto& order = rig.make(orderType);
    auto& add = rig.make(addType);
    auto& memory = rig.make(memoryType);
    auto& store = rig.make(storeType);
    auto& load = rig.make(loadType);
    LastValue last(100, CommonOpObjs{&rig.pool, &rig.factory, &rig.console, &rig.pending});
    rig.wire(loop, 0, order, 0);
    rig.wire(order, 0, add, 0);
    rig.wire(order, 1, add, 2);
    rig.wire(add, 0, store, 1);
    rig.wire(memory, 0, store, 0, 2);
    rig.wire(store, 0, load, 0, 2);
    Connection toLast(patch::CableId(load.getId(), 1, 100, 0, 0), &load, &last);
    rig.routes[&load][1].push_back(&toLast);
    rig.install();

    const auto* end = rig.factory.makeInt(passes);
    const auto* one = rig.factory.makeInt(1);
    const auto* signal = rig.factory.makeSignal();
    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        const HeapCounter counter;
        dataflow::CallState tick(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                 true, 0, 0);
        loop.receive(1, end, tick);
        add.receive(1, one, tick);
        loop.receive(3, signal, tick);
        load.receive(1, signal, tick);
        allocations += counter.allocations();
        locks += counter.locks();
        rig.heap.collect();
    }

    const auto* result = vm::objectCast<vm::IntObj>(last.last);
    if (result == nullptr || result->getValue() != passes)
        state.SkipWithError("the memory does not hold the last sum");
    report(state, static_cast<double>(state.iterations()) * passes, allocations, locks);
    last.cleanRunState();
}

/**
    The unit is one cable hop along a chain of 100 "send data" and "receive data" pairs: a send to its
    receive over the implicit cable, or a receive to the next send; comparable to a forwarder hop.
*/
void BM_SendReceiveHopAlongAChainOf100(benchmark::State& state)
{
    constexpr int pairs = 100;
    constexpr int ticksPerBlock = 64;
    Rig rig;
    std::vector<Operator*> sends, receives;
    for (int k = 0; k < pairs; ++k)
    {
        sends.push_back(&rig.make(sendType));
        receives.push_back(&rig.make(receiveType));
        rig.wire(*sends.back(), 0, *receives.back(), 0);
        if (k > 0)
            rig.wire(*receives[static_cast<size_t>(k - 1)], 0, *sends.back(), 0);
    }
    LastValue last(1000, CommonOpObjs{&rig.pool, &rig.factory, &rig.console, &rig.pending});
    Connection toLast(patch::CableId(receives.back()->getId(), 0, 1000, 0, 0), receives.back(), &last);
    rig.routes[receives.back()][0].push_back(&toLast);
    rig.install();

    const auto* value = rig.factory.makeInt(7);
    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        const HeapCounter counter;
        for (int t = 0; t < ticksPerBlock; ++t)
        {
            dataflow::CallState tick(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                                     true, t, 0);
            sends.front()->receive(0, value, tick);
        }
        allocations += counter.allocations();
        locks += counter.locks();
    }

    if (last.last != value)
        state.SkipWithError("the value did not arrive");
    // Each pair is two hops: into its receive, and out to the next send (or the last value).
    report(state, static_cast<double>(state.iterations()) * ticksPerBlock * pairs * 2, allocations, locks);
    last.cleanRunState();
}

} // namespace

BENCHMARK(BM_ForOf10000PassesThroughAddIntoMemoryStore)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SendReceiveHopAlongAChainOf100)->Iterations(1563)->Unit(benchmark::kMicrosecond);
