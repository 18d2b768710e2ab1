#include "graph/GraphTestSupport.h"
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

} // namespace
