/*
 * Runs mixer nodes the way an audio thread does and counts heap allocations and locks while they
 * process. Setup that may allocate is finished before a HeapCounter is built, so the counts cover
 * the rendering loop only. The first test sends one buffer through a chain of nodes on a single
 * thread while parameters, tempo and transport change. The second renders on its own thread while
 * the test thread keeps switching output buses, then checks the final channel maps.
 */
#include "../MixerTestSupport.h"
#include "NodeTestSupport.h"

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/ActionHandler.h"
#include "hosting/mixer/Track.h"
#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/DeviceMidiInputNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/Metronome.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/PannerNode.h"
#include "hosting/mixer/nodes/StreamToFileNode.h"
#include "hosting/mixer/nodes/TrackInputNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "hosting/mixer/nodes/TrackOutputNode.h"
#include "hosting/mixer/nodes/VolumeNode.h"
#include "support/HeapCounter.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSourceRegistry.h"
#include "timing/pools/MidiPool.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <atomic>
#include <thread>

namespace
{

using namespace mixer::nodes;

// Does nothing, so whatever is counted comes from the node and not from the sink it feeds.
class NullSink : public audio::AudioSink
{
public:
    void start() override {}
    void write(const juce::AudioBuffer<float>&) override {}
    void stop() override {}
};

class NullMidiSink : public MidiSink
{
public:
    juce::String getName() const override { return "null"; }
    void send(const juce::MidiBuffer&, double, int) override {}
};

// Turns each action down without running it, so nothing is changed through this handler.
class RefusingHandler : public ActionHandler
{
public:
    void addToHistory(std::shared_ptr<AbstractAction>, bool) override {}
    bool performAction(std::shared_ptr<AbstractAction>, bool) override { return false; }
};

TEST(MixerNodesOnTheAudioThread, processingAllocatesNothingAndTakesNoLock)
{
    // Without hooks the counters could not show an allocation, so the test is skipped and not
    // reported as passed.
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    nodetest::FixedPlayHead head;
    head.set(0.0, 120.0, true);
    // The metronome receives only the address. Declared before it, the snapshot is destroyed after
    // it.
    const auto snapshot = metre::makeMetreSnapshot({{0, metre::TimeSignature(4, 4)}}, {{0, 120.0}});
    NullSink sink;

    Metronome metronome;
    metronome.setEnabled(true);
    metronome.setMetreSnapshot(&snapshot);
    MasterVolumeNode master;
    master.getBus(false, 0)->enable();
    DigitalLevelMeterNode meter;
    StreamToFileNode stream;
    stream.setSink(&sink);
    CvOutNode cv;
    cv.getBus(false, 0)->enable();
    cv.getCv().addUser(0);

    PannerNode panner;
    VolumeNode volume;
    MuteSoloNode muteSolo, soloed;
    // The soloed node belongs to the rule but is not rendered. It exists to silence muteSolo
    // through the group, so the path that looks at other members is measured too.
    nodetest::SoloRule rule({&muteSolo, &soloed});
    muteSolo.setGroup(&rule);
    TrackInputNode trackInput;
    TrackMidiInputNode bus;

    MidiSourceRegistry sources(nullptr);
    auto source = std::shared_ptr<MidiSource>(makeRawMidiSource());
    // The event is added once and never cleared here, so the device input has a note to emit in
    // each block.
    source->events.addEvent(juce::MidiMessage::noteOn(1, 50, (juce::uint8)70), 3);
    DeviceMidiInputNode deviceInput;
    deviceInput.setSource(source);

    // Has to precede the pool, the track and the recording output: locals are destroyed in reverse
    // order, so JUCE stays initialised until those are gone.
    juce::ScopedJuceInitialiser_GUI juce;
    midi::Pool pool;
    juce::TimeSliceThread jobs{"jobs"};
    RefusingHandler actions;
    MidiSinkRegistry sinks(nullptr);
    mixertest::MixerHarness harness;
    mixer::Track& track =
        *harness.mixer.createTrack("Lead", juce::Colours::blue, boost::uuids::random_generator()(),
                                   {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    TrackOutputNode trackOutput;
    trackOutput.setRecordingTarget(pool, jobs, actions, &sinks, track);
    trackOutput.setSink(std::make_shared<NullMidiSink>());
    trackOutput.setMidiCapture(true);

    // All nodes work on the same audio and MIDI buffers in this order. The track output comes last
    // and therefore receives the events that the input nodes added.
    std::vector<juce::AudioProcessor*> nodes{&metronome,  &master, &meter,       &stream,
                                             &cv,         &panner, &volume,      &muteSolo,
                                             &trackInput, &bus,    &deviceInput, &trackOutput};
    for (auto* node : nodes)
    {
        node->setPlayHead(&head);
        node->prepareToPlay(44100.0, 512);
    }

    auto buffer = nodetest::filledBlock(32, 512, 0.25f);
    juce::MidiBuffer midi;
    // Reserves storage before counting starts, so adding events to this buffer need not grow it in
    // the loop.
    midi.ensureSize(4096);

    const HeapCounter counter;
    for (int block = 0; block < 100; ++block)
    {
        // At 120 BPM a quarter note is 22050 samples, so each block moves the position by
        // 512/22050. The transport stops for blocks 50 to 60 and starts again, and the tempo drops
        // at block 80, which brings those transitions into the measured part.
        head.set(block * 512 / 22050.0, block < 80 ? 120.0 : 90.0, block < 50 || block > 60);
        // The two patterns overlap to cover the outcomes of the solo rule: at block 0 muteSolo is
        // muted, at block 5 it is silenced by the other node's solo, and at block 10 it is
        // audible.
        soloed.setParameterValue(MuteSoloNode::soloIndex, block % 20 < 10 ? 1.0f : 0.0f);
        muteSolo.setParameterValue(MuteSoloNode::muteIndex, block % 30 < 5 ? 1.0f : 0.0f);
        panner.setParameterValue(0, static_cast<float>(block % 11) / 10.0f);
        volume.setParameterValue(0, static_cast<float>(block % 7) / 6.0f);
        // This runs inside the counted loop, so the pending buffer must already have room for both
        // events.
        bus.getPending().addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 0);
        bus.getPending().addEvent(juce::MidiMessage::noteOff(1, 60), 100);
        cv.blockStarting();
        cv.getCv().setLevel(0, static_cast<float>(block), 64);

        // Clearing a MidiBuffer keeps its storage, so the space reserved above serves all 100
        // blocks.
        midi.clear();
        for (auto* node : nodes)
            node->processBlock(buffer, midi);
    }
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
}

TEST(MixerNodesOnTheAudioThread, channelMapsChangeUnderARunningRenderWithoutALock)
{
    // The message thread republishes the master's and the CV node's maps as fast as it can while
    // the audio thread renders: the render never waits, allocates or locks, and afterwards follows
    // the last layout.
    MasterVolumeNode master;
    master.getBus(false, 0)->enable();
    CvOutNode cv;
    cv.getCv().addUser(3);
    for (juce::AudioProcessor* node :
         {static_cast<juce::AudioProcessor*>(&master), static_cast<juce::AudioProcessor*>(&cv)})
        node->prepareToPlay(44100.0, 256);

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0};
    // Plain integers are enough: the audio thread writes them once before it ends, and they are
    // read only after the join.
    std::int64_t allocations = 0, locks = 0;

    std::thread audio(
        [&]
        {
            auto buffer = nodetest::filledBlock(32, 256, 0.5f);
            juce::MidiBuffer midi;
            // Built after the buffer, whose own allocation must not be counted.
            const HeapCounter counter;
            while (!done.load())
            {
                cv.blockStarting();
                cv.getCv().setLevel(3, 0.5f, 0);
                master.processBlock(buffer, midi);
                cv.processBlock(buffer, midi);
                blocks.fetch_add(1);
            }
            allocations = counter.allocations();
            locks = counter.locks();
        });

    // Continues until at least 2000 changes and 200 blocks have happened. A fixed number of
    // changes alone could be over before the audio thread had rendered anything.
    for (int change = 0; change < 2000 || blocks.load() < 200; ++change)
    {
        const bool on = change % 2 == 0;
        master.getBus(false, 2)->enable(on);
        cv.getBus(false, 3)->enable(on);
        cv.getBus(false, 7)->enable(!on);
    }
    // The loop may end on either layout, so the expected one is set explicitly.
    master.getBus(false, 2)->enable(true);
    cv.getBus(false, 3)->enable(true);
    cv.getBus(false, 7)->enable(false);

    // A block may have been under way when the last change was made. Waiting for two more
    // guarantees that at least one began after it.
    const int reached = blocks.load();
    while (blocks.load() < reached + 2)
        std::this_thread::yield();
    done = true;
    audio.join();

    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(locks, 0);
    }
    // Master bus 0 takes buffer channels 0 and 1, so channel 4, the first of bus 2, follows at 2.
    // On the CV node only bus 3 is enabled, so its channel comes first.
    EXPECT_EQ(master.getMappedChannel(4), 2);
    EXPECT_EQ(cv.getMappedChannel(3), 0);
    EXPECT_EQ(cv.getMappedChannel(7), -1);

    auto buffer = nodetest::filledBlock(32, 256, 0.0f);
    buffer.setSample(0, 0, 0.0f);
    juce::MidiBuffer midi;
    // Ten blocks give the output 2560 samples to settle at the level before the last sample is
    // checked. The audio thread has been joined, so this thread may now render.
    for (int pass = 0; pass < 10; ++pass)
    {
        cv.blockStarting();
        cv.getCv().setLevel(3, 0.5f, 0);
        cv.processBlock(buffer, midi);
    }
    EXPECT_NEAR(buffer.getSample(0, 255), 0.5f, 1e-3f) << "CV channel 3 renders into buffer channel 0";
}

} // namespace
