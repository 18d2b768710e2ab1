#include "graph/GraphTestSupport.h"
#include "hosting/graph/RenderOp.h"
#include "support/HeapCounter.h"
#include "timing/midi/MidiAppender.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using graphtest::FilterGraphRig;
using graphtest::midi;
using graphtest::StubSetup;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

/** Drives processBlock directly, as a device callback would, on a thread named for the counter. */
struct AudioThread
{
    AudioThread(FilterGraph& graph, int blocks) : thread([this, &graph, blocks] { run(graph, blocks); }) {}
    ~AudioThread()
    {
        if (thread.joinable())
            thread.join();
    }

    void run(FilterGraph& graph, int blocks)
    {
        juce::AudioBuffer<float> audio(2, 256);
        juce::MidiBuffer events;
        events.ensureSize(4096);
        // Counted from here on.
        pthread_setname_np(pthread_self(), "tav-audio");
        started = true;
        // At least the given blocks, and on until the message thread has made its edits.
        for (int block = 0; block < blocks || !editsDone; ++block)
        {
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(audio.getWritePointer(c), 0.5f, 256);
            events.clear();
            events.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 7);

            graph.processBlock(audio, events);

            if (audio.getMagnitude(0, 0, 256) == 0.0f || audio.getMagnitude(1, 0, 256) == 0.0f)
                ++silentBlocks;
            if (events.getNumEvents() != 1)
                ++blocksWithoutMidi;
            rendered = block + 1;
        }
        pthread_setname_np(pthread_self(), "tav-finished");
    }

    std::atomic<bool> started{false};
    std::atomic<bool> editsDone{false};
    std::atomic<int> rendered{0};
    std::atomic<int> silentBlocks{0};
    std::atomic<int> blocksWithoutMidi{0};
    std::thread thread;
};

TEST(GraphRealTimeSafety, TheAudioThreadAndWorkersNeitherLockNorAllocateNorFallSilentWhileTheGraphIsEdited)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    FilterGraphRig rig(nullptr, 2, 2);
    rig.graph->getProcessingGraph().setProcessorCount(6); // 4 render threads
    StubSetup plain;
    plain.acceptsMidi = true;
    plain.producesMidi = true;
    const auto description = rig.stubs->install(plain);
    StubSetup other = plain;
    other.name = "Other";
    other.file = "/stubs/other.so";
    const auto otherDescription = rig.stubs->install(other);

    rig.addIO(1, IO::audioInputNode);
    rig.addIO(2, IO::audioOutputNode);
    rig.addIO(6, IO::midiInputNode);
    rig.addIO(9, IO::midiOutputNode);
    // Two steady paths, so that holding one out to give it state never silences the output.
    for (int id : {10, 11})
    {
        rig.graph->addNode(id, description);
        rig.graph->addConnections(1, 0, id, 0, 2);
        rig.graph->addConnections(id, 0, 2, 0, 2);
    }
    rig.graph->addConnections(6, midi, 10, midi, 1);
    rig.graph->addConnections(10, midi, 9, midi, 1);
    rig.graph->prepareToPlay(44100.0, 256);
    rig.graph->rebuild();
    ASSERT_EQ(rig.graph->getProcessingGraph().getNumRenderThreads(), 4);
    const auto state = getPluginStateText(*rig.graph->getPluginInstance(10));

    int edits = 0;
    std::int64_t allocations = 0, locks = 0;
    {
        NamedThreadCounter counter({"tav-audio", "audio-job-"});
        AudioThread audio(*rig.graph, 1000);
        while (!audio.started)
            std::this_thread::yield();

        while (audio.rendered < 1000 || edits < 20)
        {
            // Add a node and wire it in beside the steady paths; rewire it; replace it; remove it.
            rig.graph->createPluginFromDescription(20, edits % 2 == 0 ? description : otherDescription, {});
            rig.graph->addConnections(1, 0, 20, 0, 2);
            rig.graph->addConnections(20, 0, 11, 0, 2);
            rig.graph->rebuild();
            rig.graph->removeConnections(20, 0, 11, 0, 2);
            rig.graph->addConnections(20, 0, 2, 0, 2);
            rig.graph->rebuild();
            rig.graph->setNodeState(edits % 2 == 0 ? 10 : 11, state);
            rig.graph->removeNode(20);
            rig.graph->rebuild();
            ++edits;
        }
        audio.editsDone = true;
        audio.thread.join();
        allocations = counter.allocations();
        locks = counter.locks();
        EXPECT_EQ(audio.silentBlocks, 0);
        EXPECT_EQ(audio.blocksWithoutMidi, 0);
    }

    EXPECT_GT(edits, 10);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

/** Writes perBlock events into its MIDI buffer every block, spread evenly over it: numbered pitch-wheel
    messages, the channel and the value carrying the number. */
class MidiBurst : public graphtest::StubInstance
{
public:
    MidiBurst() : StubInstance(setup()) {}

    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        audio.clear();
        midi.clear();
        MidiAppender appender(midi); // in time order: appended without a search, however dense
        for (int k = 0; k < perBlock; ++k, ++sent)
        {
            const auto message = juce::MidiMessage::pitchWheel(1 + sent / 16384, sent % 16384);
            appender.add(message.getRawData(), message.getRawDataSize(),
                         k * audio.getNumSamples() / perBlock);
        }
    }

    static int numberOf(const juce::MidiMessage& message)
    {
        return (message.getChannel() - 1) * 16384 + message.getPitchWheelValue();
    }

    int perBlock = 0;
    int sent = 0;

private:
    static StubSetup setup()
    {
        StubSetup s;
        s.name = "Burst";
        s.inputs = 0;
        s.outputs = 1;
        s.producesMidi = true;
        return s;
    }
};

TEST(GraphRealTimeSafety, ADelayedMidiPathCarriesEveryEventInOrderAndOnceFilledAllocatesNothing)
{
    constexpr int blockSize = 64, delay = 100, fedBlocks = 6, blocks = 10;
    constexpr int never = blocks;
    struct Case
    {
        int perBlock;
        int allocationFreeFrom;
    };
    // What fits in the reserve (4,096 three-byte events) in flight never allocates. At 4,096 events a
    // block the delay holds about 10,500 at once (what arrived in the last delay + block samples): it
    // grows while it fills, its two buffers stepping up in turn as they trade places, for four blocks
    // here, and never after. Far past that the burst itself grows the buffer it writes into, so any block
    // may allocate.
    const Case cases[] = {{1, 0}, {1000, 0}, {4096, 4}, {20000, never}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.perBlock << " events a block");
        // The burst's MIDI meets audio 100 samples late at the pass-through node, so the builder delays it.
        MivoAudioProcessorGraph graph;
        graph.setProcessorCount(1);
        auto burst = std::make_shared<MidiBurst>();
        StubSetup slow;
        slow.name = "Slow";
        slow.inputs = slow.outputs = 1;
        slow.latency = delay;
        StubSetup pass;
        pass.name = "Pass";
        pass.inputs = pass.outputs = 1;
        pass.acceptsMidi = pass.producesMidi = true;
        graph.addNode(burst, 10);
        graph.addNode(std::make_shared<graphtest::StubInstance>(slow), 11);
        graph.addNode(std::make_shared<graphtest::StubInstance>(pass), 12);
        graph.addNode(std::make_shared<IO>(IO::midiOutputNode), 9);
        ASSERT_TRUE(graph.addConnection(11, 0, 12, 0));
        ASSERT_TRUE(graph.addConnection(10, midi, 12, midi));
        ASSERT_TRUE(graph.addConnection(12, midi, 9, midi));
        graph.prepareToPlay(44100.0, blockSize);
        ASSERT_TRUE(graph.describeRenderSequence()[0].joinIntoString("\n").contains(" 100\nrun-node Pass"));

        juce::AudioBuffer<float> audio(1, blockSize);
        juce::MidiBuffer out;
        out.ensureSize(2 * renderops::midiReserveBytes);
        std::vector<std::pair<int, int>> heard; // number, time from the start
        heard.reserve(static_cast<size_t>(fedBlocks * c.perBlock));
        std::int64_t allocations = 0;
        burst->perBlock = c.perBlock;
        for (int block = 0; block < blocks; ++block)
        {
            if (block == fedBlocks)
                burst->perBlock = 0;
            out.clear();
            {
                HeapCounter counter;
                graph.processBlock(audio, out);
                if (block >= c.allocationFreeFrom)
                    allocations += counter.allocations();
            }
            for (const auto event : out)
                heard.emplace_back(MidiBurst::numberOf(event.getMessage()),
                                   block * blockSize + event.samplePosition);
        }

        if (HeapCounter::isAvailable())
        {
            EXPECT_EQ(allocations, 0);
        }
        // Everything came out, in order, exactly the delay late.
        ASSERT_EQ(heard.size(), static_cast<size_t>(fedBlocks * c.perBlock));
        int wrong = 0;
        for (int number = 0; number < fedBlocks * c.perBlock; ++number)
        {
            const auto fedAt = number / c.perBlock * blockSize + number % c.perBlock * blockSize / c.perBlock;
            wrong += heard[static_cast<size_t>(number)] == std::make_pair(number, fedAt + delay) ? 0 : 1;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(GraphRealTimeSafety, HostMidiSplitToTwoNodesAndMergedAgainAllocatesNothingAtOrdinaryDensities)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    // A block long enough for each event to have a time of its own, so that the merge's order is known.
    constexpr int blockSize = 2048;
    // The merge at the output carries twice what the host sends: up to 4,096 events, the reserve.
    for (const int perBlock : {1, 1000, 2048})
    {
        SCOPED_TRACE(testing::Message() << perBlock << " events a block");
        MivoAudioProcessorGraph graph;
        graph.setProcessorCount(1);
        StubSetup pass;
        pass.inputs = pass.outputs = 1;
        pass.acceptsMidi = pass.producesMidi = true;
        graph.addNode(std::make_shared<IO>(IO::midiInputNode), 6);
        graph.addNode(std::make_shared<graphtest::StubInstance>(pass), 10);
        graph.addNode(std::make_shared<graphtest::StubInstance>(pass), 11);
        graph.addNode(std::make_shared<IO>(IO::midiOutputNode), 9);
        for (int node : {10, 11})
        {
            ASSERT_TRUE(graph.addConnection(6, midi, static_cast<juce::uint32>(node), midi));
            ASSERT_TRUE(graph.addConnection(static_cast<juce::uint32>(node), midi, 9, midi));
        }
        graph.prepareToPlay(44100.0, blockSize);
        ASSERT_TRUE(graph.describeRenderSequence()[0].joinIntoString("\n").contains("add-midi-buf"));

        juce::AudioBuffer<float> audio(1, blockSize);
        juce::MidiBuffer events;
        events.ensureSize(2 * renderops::midiReserveBytes);
        std::int64_t allocations = 0;
        int wrongBlocks = 0;
        for (int block = 0; block < 8; ++block)
        {
            events.clear();
            for (int k = 0; k < perBlock; ++k)
                events.addEvent(juce::MidiMessage::pitchWheel(1, k), k * blockSize / perBlock);
            {
                HeapCounter counter;
                graph.processBlock(audio, events);
                allocations += counter.allocations();
            }
            // Each event twice, side by side: the two paths merged in time order.
            int k = 0;
            bool right = events.getNumEvents() == 2 * perBlock;
            for (const auto event : events)
            {
                right = right && event.getMessage().getPitchWheelValue() == k / 2 &&
                        event.samplePosition == k / 2 * blockSize / perBlock;
                ++k;
            }
            wrongBlocks += right ? 0 : 1;
        }
        EXPECT_EQ(allocations, 0);
        EXPECT_EQ(wrongBlocks, 0);
    }
}

/** Renders blocks of changing lengths, growing as well as shrinking, on a thread named for the counter. */
struct VaryingBlocks
{
    static constexpr int longest = 700;

    /** Blocks in which some sample of either output channel is not the input scaled by the gain. */
    int render(FilterGraph& graph, int blocks, float gain)
    {
        // Shorter and longer than the prepared 256 (split into parts), growing after shrinking.
        static constexpr int lengths[] = {256, 64, 200, 17, 256, 255, 1, 300, 128, 700, 33, 256, 511, 2, 90};
        juce::AudioBuffer<float> audio(2, longest);
        juce::MidiBuffer events;
        events.ensureSize(4096);
        int wrong = 0;

        pthread_setname_np(pthread_self(), "tav-audio");
        for (int block = 0; block < blocks; ++block)
        {
            const auto length = lengths[block % static_cast<int>(std::size(lengths))];
            // Two channels: the view keeps its pointers inline.
            juce::AudioBuffer<float> part(audio.getArrayOfWritePointers(), 2, length);
            for (int c = 0; c < 2; ++c)
                juce::FloatVectorOperations::fill(part.getWritePointer(c), 0.5f, length);
            events.clear();

            graph.processBlock(part, events);

            bool right = true;
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < length; ++i)
                    right = right && part.getSample(c, i) == 0.5f * gain;
            wrong += right ? 0 : 1;
        }
        pthread_setname_np(pthread_self(), "tav-finished");
        return wrong;
    }
};

class WideNodeRealTimeSafety : public ::testing::TestWithParam<int>
{
};

TEST_P(WideNodeRealTimeSafety, AWideNodeTakesBlocksThatGrowAndShrinkWithoutTouchingTheHeap)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    FilterGraphRig rig(nullptr, 2, 2);
    rig.graph->getProcessingGraph().setProcessorCount(GetParam());
    StubSetup wide;
    wide.name = "Master";
    wide.inputs = wide.outputs = 34; // past the 32 channel pointers an audio buffer holds inline
    wide.gain = 0.5f;
    const auto description = rig.stubs->install(wide);
    StubSetup narrow;
    narrow.file = "/stubs/narrow.so";
    const auto narrowDescription = rig.stubs->install(narrow);

    rig.addIO(1, IO::audioInputNode);
    rig.addIO(2, IO::audioOutputNode);
    rig.graph->addNode(10, description);
    rig.graph->addConnections(1, 0, 10, 32, 2);
    rig.graph->addConnections(10, 32, 2, 0, 2);
    // Parallel work for the workers, ending nowhere.
    for (int id : {11, 12, 13})
    {
        rig.graph->addNode(id, narrowDescription);
        rig.graph->addConnections(1, 0, id, 0, 2);
    }
    rig.graph->prepareToPlay(44100.0, 256);
    rig.graph->rebuild();
    ASSERT_EQ(rig.stubAt(10)->getTotalNumInputChannels(), 34);

    int wrongBlocks = 0;
    std::int64_t allocations = 0, locks = 0;
    {
        NamedThreadCounter counter({"tav-audio", "audio-job-"});
        std::thread audio([&] { wrongBlocks = VaryingBlocks().render(*rig.graph, 1500, wide.gain); });
        audio.join();
        allocations = counter.allocations();
        locks = counter.locks();
    }

    EXPECT_EQ(wrongBlocks, 0);
    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(locks, 0);
}

// One render thread, and four (two workers beside the audio thread at least).
INSTANTIATE_TEST_SUITE_P(RenderThreads, WideNodeRealTimeSafety, ::testing::Values(1, 6));

} // namespace
