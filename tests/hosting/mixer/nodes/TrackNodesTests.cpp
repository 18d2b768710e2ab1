/*
 * Tests the nodes at the two ends of a track: device and bus MIDI inputs, the audio input, and the
 * output that forwards and records MIDI. Device tests choose endpoints by name and follow the use
 * counts of the shared sources and sinks. Recording tests play blocks through an output node; a
 * take opens when the transport plays with capture on, and ends when either stops or the node is
 * destroyed. The finished take appears in the pool, where its name and event ticks are read.
 * TrackRig supplies the registries, pool, thread and message loop, and must outlive the nodes it
 * makes.
 */
#include "../MixerTestSupport.h"
#include "NodeTestSupport.h"

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Track.h"
#include "hosting/mixer/nodes/DeviceMidiInputNode.h"
#include "hosting/mixer/nodes/TrackInputNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "hosting/mixer/nodes/TrackOutputNode.h"
#include "support/MessageLoop.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/MidiPool.h"
#include "timing/pools/MidiPoolElement.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <functional>

namespace
{

using namespace mixer::nodes;
using mixer::MidiEndpoint;

MidiEndpoint device(const juce::String& name)
{
    return {MidiEndpoint::Device, 0, name};
}

// Performs the action at once on the calling thread and keeps no history, so its effect is visible
// as soon as the call returns.
class PerformingHandler : public ActionHandler
{
public:
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction> action, bool) override { return action->perform(); }
};

/** The core's parts that track nodes reach: registries over in-process devices, a pool and a jobs thread. */
struct TrackRig
{
    // "Synth" and "Keys" are the only ports added here. Other names used by the tests stand for
    // devices that cannot be found.
    TrackRig()
    {
        devices.addOutputPort("Synth");
        devices.addInputPort("Keys");
        jobs.startThread();
    }

    // Stops the thread before the members it may be using are destroyed, waiting up to two seconds
    // for it to finish.
    ~TrackRig() { jobs.stopThread(2000); }

    // The node is given references to the rig's members, its play head included. Tests therefore
    // declare the rig first, so that the node is destroyed before it.
    std::unique_ptr<TrackOutputNode> makeOutput(mixer::Track& forTrack)
    {
        auto node = std::make_unique<TrackOutputNode>();
        node->setRecordingTarget(pool, jobs, actions, &sinks, forTrack, devices);
        node->setPlayHead(&head);
        node->prepareToPlay(44100.0, 512);
        return node;
    }

    std::unique_ptr<TrackOutputNode> makeCapturingOutput()
    {
        auto node = makeOutput(track);
        node->setMidiCapture(true);
        return node;
    }

    // Runs the message loop until the pool holds exactly this many elements. The count is the
    // pool's total, not the number of new takes. Needed after a take that ended during playback,
    // because that take reaches the pool later.
    bool waitForTakes(int count)
    {
        return loop.runUntil([&] { return pool.getNumElements() == count; });
    }

    std::unique_ptr<DeviceMidiInputNode> makeInput()
    {
        auto node = std::make_unique<DeviceMidiInputNode>();
        node->setSourceRegistry(&sources, devices);
        return node;
    }

    /** Plays blocks of 512 samples (the last one shorter) up to the sample count at the tempo, the
        transport playing or not; a note-on goes at each of the given sample positions, counted from the
        first block. */
    void play(TrackOutputNode& node, double bpm, bool playing, int samples, std::vector<int> notesAt = {})
    {
        // The reported position stays at 0.0 for all blocks, so the ticks of a take have to come
        // from the samples processed and the tempo.
        head.set(0.0, bpm, playing);
        for (int start = 0; start < samples; start += 512)
        {
            // 44100 samples, for example, make 86 blocks of 512 and a last one of 68.
            const int length = juce::jmin(512, samples - start);
            juce::AudioBuffer<float> buffer(2, length);
            buffer.clear();
            juce::MidiBuffer midi;
            // Turns the overall position into an offset within the block. A note at 22050 falls
            // into the block that starts at 22016, at offset 34, with pitch 60 + 22050 % 12 = 66.
            // Positions outside this block are left to the others.
            for (int at : notesAt)
                if (at >= start && at < start + length)
                    midi.addEvent(juce::MidiMessage::noteOn(1, 60 + at % 12, (juce::uint8)100), at - start);
            node.processBlock(buffer, midi);
        }
    }

    /** The ticks of the pool element's events that pass the test, in file order. */
    std::vector<double> ticksOf(int index, const std::function<bool(const juce::MidiMessage&)>& test)
    {
        // Collects track by track, so the result is in time order within a track but not
        // necessarily across tracks. The index must be that of an existing pool element.
        std::vector<double> ticks;
        auto file = pool.getElement(index)->getMidiFile();
        for (int t = 0; t < file->getNumTracks(); ++t)
            for (auto* event : *file->getTrack(t))
                if (test(event->message))
                    ticks.push_back(event->message.getTimeStamp());
        return ticks;
    }

    std::vector<double> noteTicks(int index)
    {
        // JUCE's isNoteOn is false for a note-on with velocity 0, so such events are not
        // collected.
        return ticksOf(index, [](const juce::MidiMessage& m) { return m.isNoteOn(); });
    }

    // Members are built from here downwards and destroyed in reverse, so the message loop exists
    // before the others and outlasts them.
    testsupport::MessageLoop loop;
    InProcessMidiDevices devices;
    MidiSinkRegistry sinks{nullptr};
    MidiSourceRegistry sources{nullptr};
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    PerformingHandler actions;
    nodetest::FixedPlayHead head;
    mixertest::MixerHarness harness;
    // A reference to a track made by the harness's mixer, so the harness has to be declared before
    // it.
    mixer::Track& track =
        *harness.mixer.createTrack("Bass", juce::Colours::red, boost::uuids::random_generator()(),
                                   {100, 101, 102, 103, 104, 105, 106, 107}, -1);
};

TEST(TrackOutputNode, anOutputOfNoneOrOfAnotherKindReleasesTheDeviceAndAMissingOneKeepsIt)
{
    TrackRig rig;
    struct Case
    {
        MidiEndpoint next;
        bool keepsSynth;
    };
    // The name "None", an empty name and an endpoint of another kind all let the device go, even
    // if the other kind carries the same name. A device name that matches no port keeps the
    // present sink.
    for (const auto& c : {Case{device("None"), false}, Case{{MidiEndpoint::Patch, 0, "Synth"}, false},
                          Case{device(""), false}, Case{device("Not Connected"), true}})
    {
        auto node = rig.makeOutput(rig.track);
        node->setOutput(device("Synth"));
        auto* synth = node->getSink();
        ASSERT_NE(synth, nullptr);
        EXPECT_EQ(synth->getUseCount(), 1);

        node->setOutput(c.next);
        // The old pointer is only compared here, never dereferenced, since the sink may be gone
        // after its last release.
        EXPECT_EQ(node->getSink(), c.keepsSynth ? synth : nullptr) << c.next.deviceName;
        // The node reports the endpoint that was asked for, even where it still holds the sink of
        // the previous one.
        EXPECT_EQ(node->getOutput(), c.next);
        EXPECT_EQ(rig.sinks.contains("Synth"), c.keepsSynth) << "the last release unregisters the device";
    }
}

TEST(TrackOutputNode, twoTracksChoosingOneDeviceShareItsOutputUntilBothLetGo)
{
    TrackRig rig;
    auto first = rig.makeOutput(rig.track);
    auto second = rig.makeOutput(rig.track);
    first->setOutput(device("Synth"));
    second->setOutput(device("Synth"));

    auto* shared = first->getSink();
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(second->getSink(), shared);
    // Both nodes hold the same sink object, and the count is the number of nodes using it.
    EXPECT_EQ(shared->getUseCount(), 2);

    // A default endpoint gives up one use, and the device stays registered for the second node.
    // Destroying that node gives up the last use and removes the device from the registry.
    first->setOutput({});
    EXPECT_EQ(shared->getUseCount(), 1);
    EXPECT_TRUE(rig.sinks.contains("Synth"));

    second.reset();
    EXPECT_FALSE(rig.sinks.contains("Synth"));
}

TEST(TrackOutputNode, forwardsTheBlocksMidiToItsSinkAndLeavesTheAudio)
{
    class CollectingSink : public MidiSink
    {
    public:
        juce::String getName() const override { return "collect"; }
        void send(const juce::MidiBuffer& events, double, int) override { received = events; }
        juce::MidiBuffer received;
    };

    TrackOutputNode node;
    auto sink = std::make_shared<CollectingSink>();
    node.setSink(sink);

    auto buffer = nodetest::filledBlock(2, 64, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(2, 64, (juce::uint8)90), 17);
    node.processBlock(buffer, midi);
    // The flush goes between processing and checking, so that events the sink still holds have
    // reached send.
    sink->flush(44100.0, 0);

    ASSERT_EQ(sink->received.getNumEvents(), 1);
    const auto event = *sink->received.begin();
    EXPECT_EQ(event.samplePosition, 17);
    EXPECT_TRUE(event.getMessage().isNoteOn());
    EXPECT_EQ(buffer.getSample(1, 63), 0.5f);
}

TEST(TrackOutputNode, capturesANoteHalfASecondIntoTheTakeAtTick960)
{
    TrackRig rig;
    auto node = rig.makeCapturingOutput();

    // This note arrives while the transport is stopped, so it must not appear in the take, and
    // these 4096 samples must not shift the take's start.
    rig.play(*node, 120.0, false, 4096, {100});
    EXPECT_FALSE(node->isRecording());

    // At 120 BPM a quarter note lasts 22050 samples and counts 960 ticks, so the note at sample
    // 22050 belongs at tick 960.
    rig.play(*node, 120.0, true, 44100, {22050});
    EXPECT_TRUE(node->isRecording());
    // One block with the transport stopped is what ends the take.
    rig.play(*node, 120.0, false, 512);
    EXPECT_FALSE(node->isRecording());

    ASSERT_TRUE(rig.waitForTakes(1));
    EXPECT_EQ(rig.pool.getElement(0)->getName(), "Bass 1");
    EXPECT_EQ(rig.noteTicks(0), (std::vector<double>{960.0}));
}

TEST(TrackOutputNode, aTakeIsNamedAfterTheTrackAsItIsCalledWhenTheTakeEnds)
{
    TrackRig rig;
    auto node = rig.makeCapturingOutput();
    rig.play(*node, 120.0, true, 1024, {10});
    // Renamed while the take is open: a name fixed at the start would give "Bass 1".
    rig.track.setName("Lead");
    rig.play(*node, 120.0, false, 512);

    ASSERT_TRUE(rig.waitForTakes(1));
    EXPECT_EQ(rig.pool.getElement(0)->getName(), "Lead 1");
}

TEST(TrackOutputNode, aTempoChangeDuringATakeKeepsTheEventsInOrder)
{
    TrackRig rig;
    auto node = rig.makeCapturingOutput();

    // One second at 120 BPM is 1920 ticks; 5120 samples more at 60 BPM add about 111.
    rig.play(*node, 120.0, true, 44032, {44000});
    rig.play(*node, 60.0, true, 5120, {5000});
    rig.play(*node, 60.0, false, 512);

    ASSERT_TRUE(rig.waitForTakes(1));
    const auto ticks = rig.noteTicks(0);
    ASSERT_EQ(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], std::round(44000 / 22050.0 * 960.0));
    // Each stretch is converted at its own tempo: about 1917.04 ticks up to the change plus 108.84
    // after it, rounded to 2026. Converting all 49032 samples at 60 BPM would give about 1067,
    // which lies before the first note at 1916.
    EXPECT_EQ(ticks[1], std::round(44032 / 22050.0 * 960.0 + 5000 / 44100.0 * 960.0));
    EXPECT_LT(ticks[0], ticks[1]);

    // The tempo change is recorded where the take had got to when it came.
    EXPECT_EQ(rig.ticksOf(0, [](const juce::MidiMessage& m) { return m.isTempoMetaEvent(); }),
              (std::vector<double>{0.0, std::round(44032 / 22050.0 * 960.0)}));
}

TEST(TrackOutputNode, aNodeDestroyedDuringATakeEndsItAndTheTakeReachesThePool)
{
    TrackRig rig;
    auto node = rig.makeCapturingOutput();
    rig.play(*node, 120.0, true, 2048, {1000});
    ASSERT_TRUE(node->isRecording());

    node.reset();
    // Checked without running the message loop: the destructor itself must have put the take into
    // the pool by the time reset returns.
    ASSERT_EQ(rig.pool.getNumElements(), 1);
    EXPECT_EQ(rig.noteTicks(0).size(), 1u);
}

TEST(TrackOutputNode, everyTakeOpenAtItsNodesDestructionReachesThePoolAtOnce)
{
    // The jobs thread runs beside each destruction; whichever of them meets the stop, the take must
    // not be left to a message the recorder's destruction drops.
    TrackRig rig;
    // Repeated because the outcome depends on how the threads interleave. The pool is kept between
    // rounds, so the round number is also the expected element count.
    for (int take = 1; take <= 200; ++take)
    {
        auto node = rig.makeCapturingOutput();
        rig.play(*node, 120.0, true, 1024, {100});
        // Offers the jobs thread a chance to run between the last block and the destruction, which
        // varies the timing.
        juce::Thread::yield();
        node.reset();
        ASSERT_EQ(rig.pool.getNumElements(), take);
    }
}

TEST(TrackOutputNode, switchingCaptureOffEndsTheTakeAndTheNextOneStartsAtTickZero)
{
    TrackRig rig;
    auto node = rig.makeCapturingOutput();
    rig.play(*node, 120.0, true, 1024, {10});
    node->setMidiCapture(false);
    // The transport is still playing, so only the capture switch can have ended the take. The
    // state is checked after this block, and the block's note must not be recorded.
    rig.play(*node, 120.0, true, 512, {20});
    EXPECT_FALSE(node->isRecording());
    ASSERT_TRUE(rig.waitForTakes(1));
    EXPECT_EQ(rig.noteTicks(0).size(), 1u) << "nothing is captured while capture is off";

    node->setMidiCapture(true);
    // The second take counts from its own first sample. Had it gone on from the 1536 samples
    // already played, this note would be at about tick 67.
    rig.play(*node, 120.0, true, 512, {0});
    node.reset();

    ASSERT_TRUE(rig.waitForTakes(2));
    EXPECT_EQ(rig.noteTicks(1), (std::vector<double>{0.0}));
}

TEST(DeviceMidiInputNode, opensTheNamedDeviceOnceAndSharesIt)
{
    TrackRig rig;
    auto first = rig.makeInput();
    auto second = rig.makeInput();
    first->setInput(device("Keys"));
    second->setInput(device("Keys"));

    // The test keeps its own shared pointer, so the source can still be asked for its use count
    // after both nodes have let go. That pointer is not included in the count.
    auto source = rig.sources.find("Keys");
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(first->getSource(), source.get());
    EXPECT_EQ(second->getSource(), source.get());
    EXPECT_EQ(source->getUseCount(), 2);

    second->setInput(device("Keys"));
    EXPECT_EQ(source->getUseCount(), 2) << "an unchanged source is not counted again";

    for (const auto& other : {MidiEndpoint{MidiEndpoint::Patch, 0, "Keys"}, device("Missing"), device("")})
    {
        // Reconnects before each case, because the case before it released the device. The count
        // must then fall back to 1, the use of the first node.
        second->setInput(device("Keys"));
        second->setInput(other);
        EXPECT_EQ(second->getSource(), nullptr);
        EXPECT_EQ(source->getUseCount(), 1);
    }

    first.reset();
    EXPECT_EQ(source->getUseCount(), 0);
}

TEST(DeviceMidiInputNode, emitsTheSourcesEventsOfTheBlockAtTheirPositions)
{
    TrackRig rig;
    auto node = rig.makeInput();
    // The buffer has no audio channels: the node must work with MIDI alone. Without an input
    // chosen, it adds nothing.
    juce::AudioBuffer<float> buffer(0, 256);
    juce::MidiBuffer midi;
    node->processBlock(buffer, midi);
    EXPECT_TRUE(midi.isEmpty());

    node->setInput(device("Keys"));
    auto* source = node->getSource();
    ASSERT_NE(source, nullptr);
    // Puts the event straight into the source's current block, so no device has to deliver it.
    source->events.addEvent(juce::MidiMessage::noteOn(1, 40, (juce::uint8)80), 33);
    node->processBlock(buffer, midi);
    ASSERT_EQ(midi.getNumEvents(), 1);
    EXPECT_EQ((*midi.begin()).samplePosition, 33);
    EXPECT_EQ(source->events.getNumEvents(), 1) << "the source's block is read, not taken";
}

TEST(TrackMidiInputNode, emitsThePendingEventsAtTheirOffsetsAndIsEmptyAfterwards)
{
    TrackMidiInputNode bus;
    // Neither number can be negative, so a sum of zero means that the node has neither inputs nor
    // outputs.
    EXPECT_EQ(bus.getTotalNumInputChannels() + bus.getTotalNumOutputChannels(), 0);
    bus.getPending().addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
    bus.getPending().addEvent(juce::MidiMessage::noteOff(1, 60), 100);

    juce::AudioBuffer<float> buffer(0, 512);
    juce::MidiBuffer midi;
    bus.processBlock(buffer, midi);

    std::vector<int> offsets;
    for (const auto event : midi)
        offsets.push_back(event.samplePosition);
    EXPECT_EQ(offsets, (std::vector<int>{0, 100}));
    // The pending buffer must be emptied by processing, or the same notes would sound again in the
    // next block.
    EXPECT_TRUE(bus.getPending().isEmpty());
}

TEST(TrackInputNode, passesTheAudioThroughUnchanged)
{
    TrackInputNode input;
    auto buffer = nodetest::filledBlock(2, 32, 0.25f);
    juce::MidiBuffer midi;
    input.processBlock(buffer, midi);
    // Looks at the last sample of one channel and the first of the other, so both channels and
    // both ends of the block are covered.
    EXPECT_EQ(buffer.getSample(0, 31), 0.25f);
    EXPECT_EQ(buffer.getSample(1, 0), 0.25f);
}

} // namespace
