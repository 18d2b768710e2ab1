/*
 * Checks how the MIDI output module passes on what the patch sends to the registered sinks. A rig
 * registers two recording sinks; a probe operator's tick hook sends events to them while the
 * engine runs, and every flush is recorded for the assertions. The engine works in chunks of 256
 * samples with one flush per sink and chunk, so a block of 512 gives two. Panic, latency, a rig
 * without a registry and freedom from heap use and locks are covered too.
 */
#include "SequencerRig.h"

#include "support/HeapCounter.h"
#include "timing/midi/MidiSink.h"
#include "timing/midi/MidiSinkRegistry.h"

#include <gtest/gtest.h>

using namespace seqtest;

namespace
{

/** Keeps what every flush delivered; room is reserved so that recording allocates nothing. */
class RecordingSink : public MidiSink
{
public:
    // A firstPosition of -1 marks a flush that carried no events.
    struct Flush
    {
        int numEvents = 0;
        int firstPosition = -1;
        int allNotesOff = 0;
        int delay = 0;
        double sampleRate = 0.0;
    };

    explicit RecordingSink(juce::String sinkName) : name(std::move(sinkName)) { flushes.reserve(4096); }

    juce::String getName() const override { return name; }

    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override
    {
        Flush flush;
        flush.delay = delaySamples;
        flush.sampleRate = sampleRate;

        for (const auto metadata : events)
        {
            const auto message = metadata.getMessage();
            if (flush.numEvents++ == 0)
                flush.firstPosition = metadata.samplePosition;
            // Controller 123 is the MIDI message "all notes off".
            if (message.isController() && message.getControllerNumber() == 123)
                ++flush.allNotesOff;
        }

        // Flushes beyond the reserved room are dropped, since growing the vector would allocate
        // inside the section that counts allocations.
        if (flushes.size() < flushes.capacity())
            flushes.push_back(flush);
    }

    std::vector<Flush> flushes;

private:
    juce::String name;
};

// Both sinks are created by their member initialisers, so they exist when the constructor body
// registers them.
struct OutputRig : SequencerRig
{
    OutputRig()
    {
        sinks.add("A", first);
        sinks.add("B", second);
        output->setSinkRegistry(&sinks);
    }

    MidiSinkRegistry sinks{nullptr};
    std::shared_ptr<RecordingSink> first = std::make_shared<RecordingSink>("A");
    std::shared_ptr<RecordingSink> second = std::make_shared<RecordingSink>("B");
};

} // namespace

// Both sinks are flushed in both chunks, even when they have nothing to deliver, which is why
// empty flushes are expected here.
TEST(MidiOutputSinkModule, everySinkDeliversWhatThePatchSentToItInThatChunk)
{
    OutputRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();

    // One note to A from the first tick of the second chunk, one controller to B from the first tick.
    bool noteSent = false, controllerSent = false;
    probe->tickHook = [&](dataflow::CallState& state)
    {
        if (!controllerSent)
        {
            rig.second->sendController(7, 100, 1, state.sampleOffset);
            controllerSent = true;
        }

        if (!noteSent && state.sampleOffset >= 256)
        {
            // The hook's offset counts from the start of the block, while a sink wants a position
            // within the chunk: block offset 256 becomes 0 in the second chunk.
            rig.first->sendNoteOn(60, 100, 1, state.sampleOffset - 256);
            noteSent = true;
        }
    };

    rig.process(512);

    ASSERT_EQ(rig.first->flushes.size(), 2u);
    EXPECT_EQ(rig.first->flushes[0].numEvents, 0);
    EXPECT_EQ(rig.first->flushes[1].numEvents, 1);
    ASSERT_EQ(rig.second->flushes.size(), 2u);
    EXPECT_EQ(rig.second->flushes[0].numEvents, 1);
    EXPECT_EQ(rig.second->flushes[0].firstPosition, 0);
    EXPECT_EQ(rig.second->flushes[1].numEvents, 0);
    EXPECT_DOUBLE_EQ(rig.first->flushes[0].sampleRate, 44100.0);
}

TEST(MidiOutputSinkModule, aPanicEndsEveryNoteOfEverySinkBeforeItsNextFlush)
{
    OutputRig rig;
    rig.builder.rebuild();
    // The note is started directly on the sink, so that the panic finds one still held.
    rig.first->sendNoteOn(60, 100, 1, 0);

    rig.output->setPanic(true);
    rig.process(64);
    rig.output->setPanic(false);
    rig.process(64);

    for (auto* sink : {rig.first.get(), rig.second.get()})
    {
        ASSERT_EQ(sink->flushes.size(), 2u);
        // One "all notes off" goes out on each of the 16 MIDI channels. The second flush has none
        // because the panic was switched off before it.
        EXPECT_EQ(sink->flushes[0].allNotesOff, 16);
        EXPECT_EQ(sink->flushes[1].allNotesOff, 0);
    }

    EXPECT_TRUE(rig.first->getHeldNotes().isEmpty());
}

TEST(MidiOutputSinkModule, theGraphLatencyIsEverySinksDelay)
{
    OutputRig rig;
    rig.builder.rebuild();
    rig.output->setLatency(128);
    rig.process(64);

    ASSERT_EQ(rig.first->flushes.size(), 1u);
    EXPECT_EQ(rig.first->flushes[0].delay, 128);
    EXPECT_EQ(rig.second->flushes[0].delay, 128);
}

// The plain rig sets no registry. Processing must get through the flush and an event addressed to
// the module, and the latency stays at 0.
TEST(MidiOutputSinkModule, withoutARegistryNothingIsFlushedAndEngineEventsAreIgnored)
{
    SequencerRig rig;
    rig.builder.rebuild();
    rig.process(64, {UgEvent(UgEvent::noteOn).targetOutputChainModule(MidiOutputSinkModule::moduleId)});
    EXPECT_EQ(rig.output->getLatency(), 0);
}

TEST(MidiOutputSinkModule, flushingThePatchsMidiNeitherAllocatesNorLocks)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    OutputRig rig;
    auto* probe = rig.add(0, 0);
    rig.builder.rebuild();
    int key = 0;
    probe->tickHook = [&](dataflow::CallState& state)
    {
        // The remainders keep the key within the MIDI range of 0 to 127 and the position within
        // the current chunk: offset 300 becomes 44.
        rig.first->sendNoteOn(key % 128, 100, 1, state.sampleOffset % 256);
        rig.second->sendNoteOff(key % 128, 0, 1, state.sampleOffset % 256);
        ++key;
    };
    // One block runs before counting starts, so that allocations made only on first use are not
    // counted.
    rig.process(512);

    HeapCounter counter;

    for (int block = 0; block < 100; ++block)
    {
        // Every tenth block raises the panic, so that its path is measured along with the ordinary
        // flush.
        rig.output->setPanic(block % 10 == 0);
        rig.sequencer->setBlockLength(512);
        rig.engine.process(nullptr, nullptr, 512, {}, false);
    }

    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    // Proves that the hook kept sending; without events, the zero counts above would mean nothing.
    EXPECT_GT(key, 1000);
}
