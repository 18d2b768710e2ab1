#include "support/HeapCounter.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "operators/BuiltInOperators.h"
#include "patch/CallState.h"
#include "patch/Connection.h"
#include "patch/OperatorFactoryImpl.h"
#include "values/attributes/PodAttrBase.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <map>
#include <memory>
#include <random>
#include <vector>

namespace delaybench
{

/** Counts what arrives. */
class Arrivals : public Operator
{
public:
    Arrivals(int id, const CommonOpObjs& common) : Operator(id, id, 1, nullptr, common) {}

    bool doReceive(int, const vm::Object*, dataflow::CallState&) override
    {
        ++count;
        return true;
    }

    std::int64_t count = 0;
};

constexpr int midiDelayType = 29;

/**
    The unit is one patch tick of a "MIDI delay" that holds `range(0)` pending
    notes while one falls due and one arrives each tick. The cost should stay
    flat as the number held grows: a tick touches only what it sends.
*/
void BM_MidiDelayTickWhileHoldingNotes(benchmark::State& state)
{
    const auto held = static_cast<int>(state.range(0));
    rt::MemoryPool pool{32 << 20};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};
    PrintBuffer console{1 << 15};
    std::atomic<std::int32_t> pending{0};
    std::mt19937 random;
    OperatorServices services;
    services.realTime.pool = &pool;
    services.realTime.values = &factory;
    services.realTime.console = &console;
    services.realTime.argumentsPending = &pending;
    services.realTime.random = &random;
    OperatorFactoryImpl operatorFactory(services);
    operators::registerBuiltInOperators(operatorFactory);

    auto delay = operatorFactory.createOperator(1, 1, midiDelayType, nullptr);
    dynamic_cast<AttrBool*>(delay->findPersistable("matchNotes"))->setValue(false);
    delay->applyPendingArguments();
    delay->initialiseRuntime();
    Arrivals arrivals(2, CommonOpObjs{&pool, &factory, &console, &pending});
    Connection cable(patch::CableId(1, 0, 2, 0, 1), delay.get(), &arrivals);
    std::map<int, std::vector<Connection*>> routes{{0, {&cable}}};
    delay->installConnections(routes);

    const auto* note = factory.makeNoteOn(60, 100, 1, false);
    factory.pin(note);
    dataflow::CallState tick(dataflow::CallState::defaultDepthLimit, dataflow::CallState::defaultCallLimit,
                             true, 0, 0);
    // One note due at each of the next `held` ticks.
    for (int n = 0; n < held; ++n)
    {
        delay->receive(0, factory.makeInt(n), tick);
        delay->receive(1, note, tick);
    }
    delay->receive(0, factory.makeInt(held - 1), tick);

    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        const HeapCounter counter;
        // Each patch tick has a call state of its own, with its call count from 0.
        tick.calls = 0;
        delay->runTick(tick);
        delay->receive(1, note, tick);
        ++tick.tick;
        allocations += counter.allocations();
        locks += counter.locks();
    }

    if (arrivals.count != static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("not one note a tick");
    state.counters["ns_per_tick"] = benchmark::Counter(
        static_cast<double>(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs"] = static_cast<double>(allocations);
    state.counters["mutex_locks"] = static_cast<double>(locks);

    factory.unpin(note);
    delay->cleanRunState();
    arrivals.cleanRunState();
}

} // namespace delaybench

BENCHMARK(delaybench::BM_MidiDelayTickWhileHoldingNotes)->Arg(10)->Arg(100)->Arg(1000)->Arg(10000);
