#include "support/HeapCounter.h"

#include "foundation/logging/PrintBuffer.h"
#include "foundation/memory/MemoryPool.h"
#include "operators/BuiltInOperators.h"
#include "operators/io/MidiPlayer.h"
#include "operators/midi/MidiTypeIds.h"
#include "patch/CallState.h"
#include "patch/Connection.h"
#include "patch/OperatorFactoryImpl.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <random>
#include <vector>

namespace
{

namespace kinds = operators::types;

/** Counts what arrives. */
class Sink : public Operator
{
public:
    explicit Sink(const CommonOpObjs& common) : Operator(1000, 1000, 1, nullptr, common) {}

    bool doReceive(int, const vm::Object*, dataflow::CallState&) override
    {
        ++arrivals;
        return true;
    }

    std::int64_t arrivals = 0;
};

/** Operators made by the factory on their own pool and heap, chained by hand. */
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
        ops.push_back(operatorFactory->createOperator(static_cast<int>(ops.size()) + 1,
                                                      static_cast<int>(ops.size()) + 1, type, nullptr));
        ops.back()->initialiseRuntime();
        return *ops.back();
    }

    void wire(Operator& from, int outlet, Operator& to, int kind)
    {
        cables.push_back(std::make_unique<Connection>(
            patch::CableId(from.getId(), outlet, to.getId(), 0, kind), &from, &to));
        routes[&from][outlet].push_back(cables.back().get());
        from.installConnections(routes[&from]);
    }

    CommonOpObjs common() { return CommonOpObjs{&pool, &factory, &console, &pending}; }

    /** Feeds `messages` to the operator's inlet 0, all of them per iteration, collecting the heap between. */
    void run(benchmark::State& state, Operator& first, const std::vector<const vm::Object*>& messages)
    {
        std::int64_t allocations = 0, locks = 0, refused = 0;
        for (auto _ : state)
        {
            const HeapCounter counter;
            for (const auto* message : messages)
            {
                dataflow::CallState call(dataflow::CallState::defaultDepthLimit,
                                         dataflow::CallState::defaultCallLimit, true, 0, 0);
                refused += first.receive(0, message, call) ? 0 : 1;
            }
            allocations += counter.allocations();
            locks += counter.locks();
            heap.collect();
        }
        if (refused != 0 || sink.arrivals == 0)
            state.SkipWithError("a message was refused");

        const double units = static_cast<double>(state.iterations()) * static_cast<double>(messages.size());
        state.counters["ns_per_message"] =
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
    Sink sink{common()};
    std::vector<std::unique_ptr<Operator>> ops;
    std::vector<std::unique_ptr<Connection>> cables;
    std::map<Operator*, std::map<int, std::vector<Connection*>>> routes;
};

// The unit is one message through "MIDI to tuple" and back through "tuple to MIDI", kinds mixed.
void BM_MidiToTupleAndBackPerMessage(benchmark::State& state)
{
    Rig rig;
    auto& toTuple = rig.make(kinds::midiToTuple);
    auto& toMidi = rig.make(kinds::tupleToMidi);
    rig.wire(toTuple, 0, toMidi, 0);
    rig.wire(toMidi, 0, rig.sink, 1);

    auto& f = rig.factory;
    const std::uint8_t sysex[] = {0xf0, 0x7d, 0x01, 0x02, 0xf7};
    std::vector<const vm::Object*> messages;
    for (int n = 0; n < 8; ++n)
    {
        messages.push_back(f.makeNoteOn(60 + n, 100, 1, false));
        messages.push_back(f.makeNoteOff(60 + n, 0, 1, false));
        messages.push_back(f.makeCc(7, n, 2));
        messages.push_back(f.makePitchBend(8192 + n, 3));
        messages.push_back(f.makeProgram(n, 4));
        messages.push_back(f.makePolyPressure(60, n, 5));
        messages.push_back(f.makeClock());
        messages.push_back(f.makeSysex(5, sysex));
    }
    rig.heap.collect();
    rig.run(state, toTuple, messages);
}

// The unit is one note-on taken apart into its four fields.
void BM_UnpackNoteOnPerMessage(benchmark::State& state)
{
    Rig rig;
    auto& unpack = rig.make(kinds::unpackNoteOn);
    for (int k = 0; k < 5; ++k)
        rig.wire(unpack, k, rig.sink, k == 4 ? 1 : 0);

    std::vector<const vm::Object*> messages;
    for (int n = 0; n < 64; ++n)
        messages.push_back(rig.factory.makeNoteOn(n, 100, 1 + n % 16, n % 2 == 0));
    rig.run(state, unpack, messages);
}

// The unit is one tick of a player looping a 100,000-event track, one event per tick.
void BM_MidiPlayerOver100000EventsPerTick(benchmark::State& state)
{
    constexpr int events = 100000;
    Rig rig;
    midi::Pool pool;
    juce::MidiMessageSequence track;
    for (int n = 0; n < events; ++n)
    {
        auto message = n % 2 == 0 ? juce::MidiMessage::noteOn(1 + n % 16, 40 + n % 40, (juce::uint8)100)
                                  : juce::MidiMessage::noteOff(1 + (n - 1) % 16, 40 + (n - 1) % 40);
        if (n % 50 == 25)
            message = juce::MidiMessage::controllerEvent(1 + n % 16, n % 100, n % 128);
        message.setTimeStamp(n);
        track.addEvent(message);
    }
    auto file = std::make_shared<juce::MidiFile>();
    file->setTicksPerQuarterNote(960);
    file->addTrack(track);
    pool.addElement(
        std::make_shared<midi::PoolElement>(pool, "long", juce::Colours::blue, juce::Time(), file));
    midi::PoolSnapshotQueue snapshots(pool);
    snapshots.publish();
    snapshots.takeNewest();

    operators::MidiPlayer player(1, 1, kinds::midiPlayer, nullptr, rig.common(), &snapshots);
    std::map<int, std::vector<Connection*>> route;
    auto cable = std::make_unique<Connection>(patch::CableId(1, 0, 1000, 0, 1), &player, &rig.sink);
    route[0].push_back(cable.get());
    player.installConnections(route);
    player.initialiseRuntime();

    std::int64_t tick = 0;
    auto at = [&](std::int64_t t) { return dataflow::CallState(256, 2000000, true, t, 0); };
    {
        auto call = at(tick);
        player.receive(0, rig.factory.makeString("long", 4), call);
        player.beginTick(true, tick);
        player.receive(1, rig.factory.makeBool(true), call);
    }

    constexpr int ticksPerIteration = 960;
    std::int64_t allocations = 0, locks = 0;
    for (auto _ : state)
    {
        const HeapCounter counter;
        for (int n = 0; n < ticksPerIteration; ++n, ++tick)
        {
            auto call = at(tick);
            player.beginTick(true, tick);
            player.runTick(call);
        }
        allocations += counter.allocations();
        locks += counter.locks();
        rig.heap.collect();
    }
    if (rig.sink.arrivals == 0)
        state.SkipWithError("the player played nothing");

    const double units = static_cast<double>(state.iterations()) * ticksPerIteration;
    state.counters["ns_per_tick"] =
        benchmark::Counter(units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["heap_allocs"] = static_cast<double>(allocations);
    state.counters["mutex_locks"] = static_cast<double>(locks);
    player.cleanRunState();
}

BENCHMARK(BM_MidiToTupleAndBackPerMessage)->Iterations(5000);
BENCHMARK(BM_UnpackNoteOnPerMessage)->Iterations(5000);
BENCHMARK(BM_MidiPlayerOver100000EventsPerTick)->Iterations(200)->Unit(benchmark::kMicrosecond);

} // namespace
