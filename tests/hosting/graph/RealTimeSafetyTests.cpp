#include "graph/GraphTestSupport.h"
#include "hosting/graph/RenderOp.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <thread>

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
        for (int k = 0; k < perBlock; ++k, ++sent)
            midi.addEvent(juce::MidiMessage::pitchWheel(1 + sent / 16384, sent % 16384),
                          k * audio.getNumSamples() / perBlock);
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

TEST(GraphRealTimeSafety, ADelayedMidiPathTakesAnyDensityWithoutAllocatingAndDropsWhatDoesNotFitCounted)
{
    constexpr int blockSize = 64, delay = 100, fedBlocks = 4, blocks = 8;
    struct Case
    {
        int perBlock;
        bool drops;
    };
    // What one delay holds in flight is what one block can carry through the graph: 4,096 three-byte
    // events, here over the 164 samples between an event's arrival and the end of the block it is due in.
    const Case cases[] = {{1, false}, {1000, false}, {4096, true}, {20000, true}};

    for (const auto& c : cases)
    {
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
                // A burst past the graph's reserve grows the buffer it writes into at its first block:
                // the plug-in's own allocation, not the graph's.
                if (block > 0 || c.perBlock * 9 <= renderops::midiReserveBytes)
                    allocations += counter.allocations();
            }
            for (const auto event : out)
                heard.emplace_back(MidiBurst::numberOf(event.getMessage()),
                                   block * blockSize + event.samplePosition);
        }

        if (HeapCounter::isAvailable())
        {
            EXPECT_EQ(allocations, 0) << c.perBlock;
        }
        const auto dropped = graph.getDroppedMidiEvents();
        EXPECT_EQ(static_cast<std::int64_t>(heard.size()) + dropped, fedBlocks * c.perBlock) << c.perBlock;
        EXPECT_EQ(dropped > 0, c.drops) << c.perBlock;
        if (c.drops)
        {
            EXPECT_GE(heard.size(), 4096u) << c.perBlock;
        }
        // Whatever came out came in order, exactly the delay late.
        int previous = -1, late = 0;
        for (const auto& [number, time] : heard)
        {
            const auto fedAt = number / c.perBlock * blockSize + number % c.perBlock * blockSize / c.perBlock;
            late += time == fedAt + delay ? 0 : 1;
            EXPECT_GT(number, previous) << c.perBlock;
            if (number <= previous)
                break;
            previous = number;
        }
        EXPECT_EQ(late, 0) << c.perBlock;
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
