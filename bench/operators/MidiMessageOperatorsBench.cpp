#include "support/OperatorRig.h"

#include "operators/midi/MidiTypeIds.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"
#include "timing/pools/PoolSnapshotQueue.h"
#include "values/heap/ObjectFactory.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

namespace kinds = operators::types;
using opbench::OperatorRig;

/** Feeds the messages to inlet 0 of `first`, all of them per iteration; the sink must hear of them. */
void runMessages(benchmark::State& state, OperatorRig& rig, Operator& first,
                 const std::vector<const vm::Object*>& messages)
{
    opbench::Tally tally;
    const auto refused = rig.feed(state, first, 0, messages, tally);
    if (refused != 0 || rig.sink.count == 0)
        state.SkipWithError("a message was refused");
    tally.report(state, static_cast<double>(state.iterations()) * static_cast<double>(messages.size()),
                 "ns_per_message");
}

// The unit is one message through "MIDI to tuple" and back through "tuple to MIDI", kinds mixed.
void BM_MidiToTupleAndBackPerMessage(benchmark::State& state)
{
    OperatorRig rig;
    auto& toTuple = rig.make(kinds::midiToTuple);
    auto& toMidi = rig.make(kinds::tupleToMidi);
    rig.wire(toTuple, 0, toMidi, 0);
    rig.wire(toMidi, 0, rig.sink, 0, 1);
    rig.install();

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
    runMessages(state, rig, toTuple, messages);
}

// The unit is one note-on taken apart into its four fields.
void BM_UnpackNoteOnPerMessage(benchmark::State& state)
{
    OperatorRig rig;
    auto& unpack = rig.make(kinds::unpackNoteOn);
    for (int k = 0; k < 5; ++k)
        rig.wire(unpack, k, rig.sink, 0, k == 4 ? 1 : 0);
    rig.install();

    std::vector<const vm::Object*> messages;
    for (int n = 0; n < 64; ++n)
        messages.push_back(rig.factory.makeNoteOn(n, 100, 1 + n % 16, n % 2 == 0));
    runMessages(state, rig, unpack, messages);
}

/** A player started on a 100,000-event track of notes on all 16 channels with a controller every 50 events.
 */
struct LongTrackPlayer
{
    static constexpr int events = 100000;

    LongTrackPlayer()
    {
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
        snapshots.publish();
        snapshots.takeNewest();

        rig.services.document.poolSnapshots = &snapshots;
        player = &rig.make(kinds::midiPlayer);
        rig.wire(*player, 0, rig.sink, 0, 1);
        rig.install();

        auto call = OperatorRig::tickAt(tick);
        player->beginTick(true, tick);
        player->receive(0, rig.factory.makeString("long", 4), call);
        player->receive(1, rig.factory.makeBool(true), call);
    }

    void runTick()
    {
        auto call = OperatorRig::tickAt(tick);
        player->beginTick(true, tick);
        player->runTick(call);
        player->endTick(true, tick);
    }

    midi::Pool pool;
    midi::PoolSnapshotQueue snapshots{pool};
    OperatorRig rig;
    Operator* player = nullptr;
    std::int64_t tick = 0;
};

// The unit is one tick of a player looping a 100,000-event track, one event per tick.
void BM_MidiPlayerOver100000EventsPerTick(benchmark::State& state)
{
    LongTrackPlayer bench;
    constexpr int ticksPerIteration = 960;
    opbench::Tally tally;
    for (auto _ : state)
    {
        tally.measure(
            [&]
            {
                for (int n = 0; n < ticksPerIteration; ++n, ++bench.tick)
                    bench.runTick();
            });
        bench.rig.heap.collect();
    }
    if (bench.rig.sink.count == 0)
        state.SkipWithError("the player played nothing");
    tally.report(state, static_cast<double>(state.iterations()) * ticksPerIteration, "ns_per_tick");
}

// The unit is one relocation in the same track: held notes ended, 16 channels' controllers chased.
void BM_MidiPlayerRelocatesIn100000Events(benchmark::State& state)
{
    LongTrackPlayer bench;
    opbench::Tally tally;
    for (auto _ : state)
    {
        // Further than a late tick may lag: the player relocates.
        bench.tick += 7919;
        tally.measure([&] { bench.runTick(); });
        bench.rig.heap.collect();
    }
    if (bench.rig.sink.count == 0)
        state.SkipWithError("the player chased nothing");
    tally.report(state, static_cast<double>(state.iterations()), "ns_per_jump");
}

BENCHMARK(BM_MidiToTupleAndBackPerMessage)->Iterations(5000);
BENCHMARK(BM_UnpackNoteOnPerMessage)->Iterations(5000);
BENCHMARK(BM_MidiPlayerOver100000EventsPerTick)->Iterations(200)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MidiPlayerRelocatesIn100000Events)->Unit(benchmark::kMillisecond);

} // namespace
