/*
 * Tests the processing graph directly, without the FilterGraph around it. The tests add stubs and
 * I/O processors as nodes, connect their channels, then build the graph with prepareToPlay or
 * rebuild and push blocks through processBlock. Edits and rendering are separate stages: the
 * expectations distinguish what changes at once, such as the node and connection lists, from what
 * takes effect at the next build. Processors are held by shared pointers, so a test can keep a
 * handle on a stub or watch it being destroyed.
 */
#include "graph/GraphTestSupport.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace
{
using graphtest::StubInstance;
using graphtest::StubSetup;
using Graph = MivoAudioProcessorGraph;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

// The shared pointer lets a test keep hold of the stub after handing it to the graph, to compare
// addresses or change its layout.
std::shared_ptr<StubInstance> stub(StubSetup setup = {})
{
    return std::make_shared<StubInstance>(setup);
}

/** A graph of 2 inputs and 2 outputs with its four doors at ids 1 (audio in), 2 (audio out),
    3 (MIDI in) and 4 (MIDI out). */
struct GraphWithDoors
{
    GraphWithDoors()
    {
        // Comes before the doors are added, because the audio doors describe themselves with the
        // channel counts of the graph.
        graph.setPlayConfigDetails(2, 2, 44100.0, 512);
        graph.addNode(std::make_shared<IO>(IO::audioInputNode), audioIn);
        graph.addNode(std::make_shared<IO>(IO::audioOutputNode), audioOut);
        graph.addNode(std::make_shared<IO>(IO::midiInputNode), midiIn);
        graph.addNode(std::make_shared<IO>(IO::midiOutputNode), midiOut);
    }

    static constexpr juce::uint32 audioIn = 1, audioOut = 2, midiIn = 3, midiOut = 4;
    Graph graph;
};

/** Renders three stereo blocks whose only input is a unit impulse on channel 0 at the given sample
    of the first block; returns channel 0 of the output, block after block. */
std::vector<float> renderImpulse(Graph& graph, int blockSize, int impulseAt)
{
    // Sample i of block b ends up at index b * blockSize + i. With blocks of 16, index 20 is
    // sample 4 of the second block. The impulse position must be below blockSize, and the later
    // blocks give delayed audio room to come out.
    std::vector<float> heard;
    for (int blockIndex = 0; blockIndex < 3; ++blockIndex)
    {
        // Input and output share this buffer: the graph reads the impulse from it and overwrites
        // it with the result.
        juce::AudioBuffer<float> block(2, blockSize);
        block.clear();
        if (blockIndex == 0)
            block.setSample(0, impulseAt, 1.0f);
        juce::MidiBuffer midi;
        graph.processBlock(block, midi);
        for (int i = 0; i < blockSize; ++i)
            heard.push_back(block.getSample(0, i));
    }
    return heard;
}

// The explicit id 10 lifts the counter, so the next automatic id is 11 and not 2. Clearing the
// graph does not reset it either, so an id from before the clear is not handed out again by
// itself.
TEST(ProcessingGraph, AutomaticIdsContinueAboveTheHighestIdEverUsed)
{
    Graph graph;
    EXPECT_EQ(graph.addNode(stub())->nodeId, 1u);
    EXPECT_EQ(graph.addNode(stub(), 10)->nodeId, 10u);
    EXPECT_EQ(graph.addNode(stub())->nodeId, 11u);

    graph.clear();
    EXPECT_EQ(graph.addNode(stub())->nodeId, 12u);
}

// Of the three connections, 1 to 5 and 5 to 7 touch the replaced node and go. Only 1 to 7
// survives, and the node count stays at 3.
TEST(ProcessingGraph, AddingUnderAnIdInUseReplacesTheNodeAndDropsItsConnections)
{
    Graph graph;
    graph.addNode(stub(), 1);
    graph.addNode(stub(), 5);
    graph.addNode(stub(), 7);
    ASSERT_TRUE(graph.addConnection(1, 0, 5, 0));
    ASSERT_TRUE(graph.addConnection(5, 1, 7, 1));
    ASSERT_TRUE(graph.addConnection(1, 1, 7, 1));

    auto replacement = stub();
    auto* node = graph.addNode(replacement, 5);

    ASSERT_NE(node, nullptr);
    EXPECT_EQ(graph.getNodeForId(5)->getProcessor(), replacement.get());
    EXPECT_EQ(graph.getNumNodes(), 3);
    ASSERT_EQ(graph.getNumConnections(), 1);
    EXPECT_EQ(*graph.getConnection(0), (Graph::Connection{1, 1, 7, 1}));
}

TEST(ProcessingGraph, RefusesANullProcessorItselfAndAProcessorItAlreadyHolds)
{
    Graph graph;
    auto processor = stub();
    ASSERT_NE(graph.addNode(processor, 3), nullptr);

    EXPECT_EQ(graph.addNode(processor, 4), nullptr);
    // The same processor under its own id is refused too, rather than treated as a replacement, so
    // node 3 stays as it was.
    EXPECT_EQ(graph.addNode(processor, 3), nullptr);
    EXPECT_EQ(graph.addNode(nullptr, 5), nullptr);
    // The graph lives on the stack, so this shared pointer gets a deleter that does nothing.
    EXPECT_EQ(graph.addNode(std::shared_ptr<juce::AudioProcessor>(&graph, [](juce::AudioProcessor*) {}), 6),
              nullptr);
    EXPECT_EQ(graph.getNumNodes(), 1);
    EXPECT_EQ(graph.getNodeForId(3)->getProcessor(), processor.get());
}

TEST(ProcessingGraph, ConnectionsFollowTheChannelAndMidiRules)
{
    Graph graph;
    StubSetup midiSource;
    midiSource.producesMidi = true;
    StubSetup midiSink;
    midiSink.acceptsMidi = true;
    graph.addNode(stub(midiSource), 1); // 2 in, 2 out, MIDI out
    graph.addNode(stub(midiSink), 2);   // 2 in, 2 out, MIDI in
    // The connection that the duplicate case below repeats.
    ASSERT_TRUE(graph.addConnection(1, 0, 2, 0));

    const int midi = Graph::midiChannelIndex;
    struct Case
    {
        const char* what;
        juce::uint32 source;
        int sourceChannel;
        juce::uint32 dest;
        int destChannel;
        bool accepted;
    };
    // The cases run in order on one graph, and the accepted ones stay connected. Each stub has 2
    // channels a side, so channel 2 is the first one out of range. The self-connection uses valid
    // channels, which leaves the loop itself as the reason for refusal.
    const Case cases[] = {
        {"audio to audio", 1, 1, 2, 0, true},
        {"MIDI to MIDI", 1, midi, 2, midi, true},
        {"MIDI to audio", 1, midi, 2, 0, false},
        {"audio to MIDI", 1, 0, 2, midi, false},
        {"a node to itself", 1, 0, 1, 1, false},
        {"a second identical connection", 1, 0, 2, 0, false},
        {"a negative source channel", 1, -1, 2, 0, false},
        {"a negative destination channel", 1, 0, 2, -1, false},
        {"a source channel past the outputs", 1, 2, 2, 0, false},
        {"a destination channel past the inputs", 1, 0, 2, 2, false},
        {"MIDI from a node that makes none", 2, midi, 1, midi, false},
        {"from a missing node", 9, 0, 2, 0, false},
        {"to a missing node", 1, 0, 9, 0, false},
    };

    for (const auto& c : cases)
    {
        const auto before = graph.getNumConnections();
        EXPECT_EQ(graph.addConnection(c.source, c.sourceChannel, c.dest, c.destChannel), c.accepted)
            << c.what;
        // A refused connection must leave the list as it was, not merely return false.
        EXPECT_EQ(graph.getNumConnections(), before + (c.accepted ? 1 : 0)) << c.what;
    }
}

// Nodes weigh more than channels: {1, 1, 2, 0} comes before {1, 0, 3, 0} because destination 2 is
// below 3, although its source channel is higher. Channels only order connections between the same
// two nodes.
TEST(ProcessingGraph, KeepsConnectionsSortedBySourceDestinationAndChannels)
{
    Graph graph;
    for (juce::uint32 id = 1; id <= 3; ++id)
        graph.addNode(stub(), id);

    const Graph::Connection added[] = {{2, 1, 3, 0}, {1, 1, 3, 1}, {1, 0, 3, 1}, {1, 1, 2, 0}, {1, 0, 3, 0}};
    for (const auto& c : added)
        ASSERT_TRUE(
            graph.addConnection(c.sourceNodeId, c.sourceChannelIndex, c.destNodeId, c.destChannelIndex));

    const Graph::Connection expected[] = {
        {1, 1, 2, 0}, {1, 0, 3, 0}, {1, 0, 3, 1}, {1, 1, 3, 1}, {2, 1, 3, 0}};
    ASSERT_EQ(graph.getNumConnections(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(*graph.getConnection(i), expected[i]) << i;

    // Lookups have a direction: a connection from 1 to 3 says nothing about 3 to 1.
    EXPECT_NE(graph.getConnectionBetween(1, 0, 3, 1), nullptr);
    EXPECT_EQ(graph.getConnectionBetween(3, 0, 1, 0), nullptr);
    EXPECT_TRUE(graph.isConnected(1, 3));
    EXPECT_FALSE(graph.isConnected(3, 1));
}

TEST(ProcessingGraph, AConnectionFromAChannelThatWentAwayVanishesAtTheNextBuild)
{
    Graph graph;
    auto shrinking = stub();
    graph.addNode(shrinking, 1);
    graph.addNode(stub(), 2);
    ASSERT_TRUE(graph.addConnection(1, 0, 2, 0));
    ASSERT_TRUE(graph.addConnection(1, 1, 2, 1));

    // The stub changes behind the graph's back, so the graph goes on listing both connections
    // until it is rebuilt.
    shrinking->setOutputs(1);
    EXPECT_EQ(graph.getNumConnections(), 2);

    graph.rebuild();
    // Output channel 1 no longer exists, so its connection goes and the one from channel 0 stays.
    ASSERT_EQ(graph.getNumConnections(), 1);
    EXPECT_EQ(*graph.getConnection(0), (Graph::Connection{1, 0, 2, 0}));
}

TEST(ProcessingGraph, LeavesABlockUntouchedBeforeAnyBuildAndSilencesItOnceAnEmptyGraphIsPrepared)
{
    Graph graph;
    graph.setPlayConfigDetails(2, 2, 44100.0, 64);
    juce::AudioBuffer<float> block(2, 64);
    block.clear();
    block.setSample(1, 10, 0.5f);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);

    // With nothing built yet, the block passes through with its audio and MIDI intact, which also
    // leaves something for the second call to silence.
    graph.processBlock(block, midi);
    EXPECT_EQ(block.getSample(1, 10), 0.5f);
    EXPECT_EQ(midi.getNumEvents(), 1);

    // Once prepared, the graph renders what reaches its outputs. An empty graph has nothing to
    // deliver, so both audio and MIDI come out cleared.
    graph.prepareToPlay(44100.0, 64);
    graph.processBlock(block, midi);
    EXPECT_EQ(block.getMagnitude(0, 64), 0.0f);
    EXPECT_TRUE(midi.isEmpty());
}

TEST(ProcessingGraph, RendersAudioAndMidiThroughItsNodesForBlocksOfAnyLength)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    StubSetup halving;
    halving.gain = 0.5f;
    graph.addNode(stub(halving), 10);
    ASSERT_TRUE(graph.addConnection(GraphWithDoors::audioIn, 0, 10, 0));
    ASSERT_TRUE(graph.addConnection(GraphWithDoors::audioIn, 1, 10, 1));
    ASSERT_TRUE(graph.addConnection(10, 0, GraphWithDoors::audioOut, 1)); // crossed over
    ASSERT_TRUE(graph.addConnection(10, 1, GraphWithDoors::audioOut, 0));
    ASSERT_TRUE(graph.addConnection(GraphWithDoors::midiIn, Graph::midiChannelIndex, GraphWithDoors::midiOut,
                                    Graph::midiChannelIndex));
    graph.prepareToPlay(44100.0, 256);

    // The graph is prepared for 256 samples, so the list covers the full length, shorter blocks, a
    // single sample and, with 300, a block longer than announced.
    for (int length : {256, 100, 1, 300})
    {
        juce::AudioBuffer<float> block(2, length);
        for (int i = 0; i < length; ++i)
        {
            block.setSample(0, i, 1.0f);
            block.setSample(1, i, -0.25f);
        }
        juce::MidiBuffer midi;
        // Placed on the last sample, where an event is lost or moved most easily if a block is cut
        // short or split.
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), length - 1);

        graph.processBlock(block, midi);

        // Halved and crossed over: input channel 1 at -0.25 arrives on output 0 as -0.125, and
        // input channel 0 at 1.0 arrives on output 1 as 0.5.
        EXPECT_FLOAT_EQ(block.getSample(0, length - 1), -0.125f) << length;
        EXPECT_FLOAT_EQ(block.getSample(1, 0), 0.5f) << length;
        EXPECT_EQ(midi.getNumEvents(), 1) << length;
        EXPECT_EQ((*midi.begin()).samplePosition, length - 1) << length;
    }
}

TEST(ProcessingGraph, AHostPreparingAndReleasingOnItsOwnThreadWhileTheMessageThreadRebuildsEndsPrepared)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    StubSetup halving;
    halving.gain = 0.5f;
    graph.addNode(stub(halving), 10);
    ASSERT_TRUE(graph.addConnection(GraphWithDoors::audioIn, 0, 10, 0));
    ASSERT_TRUE(graph.addConnection(10, 0, GraphWithDoors::audioOut, 0));

    // The owner's order: the preparation lock, then the callback lock.
    const auto hostCall = [&graph](bool prepare)
    {
        const juce::ScopedLock preparing(graph.getPreparationLock());
        const juce::ScopedLock lock(graph.getCallbackLock());
        if (prepare)
            graph.prepareToPlay(44100.0, 64);
        else
            graph.releaseResources();
    };

    std::thread host(
        [&]
        {
            // Even rounds prepare and odd rounds release, so the loop ends on a release at round
            // 199.
            for (int i = 0; i < 200; ++i)
                hostCall(i % 2 == 0);
            // This last preparation makes the expected end state the same however the two threads
            // interleave.
            hostCall(true);
        });
    // Runs against the host thread without taking either lock here.
    for (int i = 0; i < 200; ++i)
        graph.rebuild();
    // The checks below read the graph without locks, so the host thread must have finished.
    host.join();

    for (auto id : {GraphWithDoors::audioIn, juce::uint32(10), GraphWithDoors::audioOut})
        EXPECT_TRUE(graph.getNodeForId(id)->isPrepared()) << id;
    // The impulse of 1.0 at sample 5 passes the halving stub once, without latency.
    EXPECT_FLOAT_EQ(renderImpulse(graph, 64, 5)[5], 0.5f);
}

TEST(ProcessingGraph, AddsEveryAudioPathThatMeetsAtOneInput)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    graph.addNode(stub(), 10);
    graph.addNode(stub(), 11);
    for (juce::uint32 id : {10u, 11u})
    {
        ASSERT_TRUE(graph.addConnection(GraphWithDoors::audioIn, 0, id, 0));
        ASSERT_TRUE(graph.addConnection(id, 0, GraphWithDoors::audioOut, 0));
    }
    graph.prepareToPlay(44100.0, 32);

    juce::AudioBuffer<float> block(2, 32);
    block.clear();
    block.setSample(0, 5, 0.25f);
    juce::MidiBuffer midi;
    graph.processBlock(block, midi);

    // Both stubs pass the 0.25 on unchanged, and the output adds them up to 0.5. Nothing is
    // connected to output channel 1, so it has to stay silent.
    EXPECT_FLOAT_EQ(block.getSample(0, 5), 0.5f);
    EXPECT_EQ(block.getMagnitude(1, 0, 32), 0.0f);
}

TEST(ProcessingGraph, CompensatesTheLatencyOfOnePathAgainstAnother)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    StubSetup slow;
    slow.latency = 10;
    graph.addNode(stub(slow), 10);
    graph.addNode(stub(), 11);
    for (juce::uint32 id : {10u, 11u})
    {
        ASSERT_TRUE(graph.addConnection(GraphWithDoors::audioIn, 0, id, 0));
        ASSERT_TRUE(graph.addConnection(id, 0, GraphWithDoors::audioOut, 0));
    }
    graph.prepareToPlay(44100.0, 16);

    // A node's latency is that of the slowest path up to and including it: 10 through the slow
    // stub, 0 through the other. The output, where they meet, has the larger one, which is also
    // what the graph reports.
    EXPECT_EQ(graph.getNodeLatency(10), 10);
    EXPECT_EQ(graph.getNodeLatency(11), 0);
    EXPECT_EQ(graph.getNodeLatency(GraphWithDoors::audioOut), 10);
    EXPECT_EQ(graph.getLatencySamples(), 10);

    // An impulse at sample 3 comes out once, from both paths at once, 10 samples late.
    const auto heard = renderImpulse(graph, 16, 3);
    // 3 + 10 = 13, and both paths add up to 2.0 there. Without compensation, 1.0 would appear at 3
    // and another 1.0 at 13.
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_FLOAT_EQ(heard[i], i == 13 ? 2.0f : 0.0f) << i;
}

TEST(ProcessingGraph, ReportsNoLatencyWhileDelayCompensationIsOff)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    StubSetup slow;
    slow.latency = 10;
    graph.addNode(stub(slow), 10);
    graph.addConnection(GraphWithDoors::audioIn, 0, 10, 0);
    graph.addConnection(10, 0, GraphWithDoors::audioOut, 0);
    // Set before the build, so that the sequence is prepared without compensation.
    graph.setDelayCompensation(false);
    graph.prepareToPlay(44100.0, 16);

    // Id 99 belongs to no node and must give 0 as well.
    for (juce::uint32 id : {GraphWithDoors::audioIn, 10u, GraphWithDoors::audioOut, 99u})
        EXPECT_EQ(graph.getNodeLatency(id), 0) << id;
    EXPECT_EQ(graph.getLatencySamples(), 0);
}

TEST(ProcessingGraph, RendersAFeedbackLoopWithoutHangingLeavingOutTheSourceThatComesLater)
{
    GraphWithDoors doors;
    auto& graph = doors.graph;
    StubSetup half;
    half.gain = 0.5f;
    graph.addNode(stub(half), 10);
    graph.addNode(stub(half), 11);
    graph.addConnection(GraphWithDoors::audioIn, 0, 10, 0);
    graph.addConnection(10, 0, 11, 0);
    // Closes the loop between 10 and 11. Without this connection the chain would pass the impulse
    // on as 1.0 * 0.5 * 0.5 = 0.25 at index 0.
    graph.addConnection(11, 0, 10, 0);
    graph.addConnection(11, 0, GraphWithDoors::audioOut, 0);
    graph.prepareToPlay(44100.0, 8);

    // 11 feeds 10 and so is ordered first: its input from 10 is not produced yet and reads as
    // silence, which is all it passes on.
    const auto heard = renderImpulse(graph, 8, 0);
    for (size_t i = 0; i < heard.size(); ++i)
        EXPECT_EQ(heard[i], 0.0f) << i;
    EXPECT_FALSE(graph.supportsDoublePrecisionProcessing());
}

TEST(ProcessingGraph, DestroysARemovedExternalPlugInAboutASecondAfterTheRebuildAndABuiltInOneAtOnce)
{
    // Declared before the graph so that it outlives it. The delayed destruction only happens while
    // this loop is run.
    testsupport::MessageLoop loop;
    Graph graph;
    StubSetup external;
    // This format name is what makes the graph treat the stub as external; the other keeps the
    // default "Stub".
    external.format = "VST";
    // Weak pointers watch the stubs without keeping them alive. The inner scope drops the test's
    // own shared pointers, so that only the graph decides how long the stubs live.
    std::weak_ptr<StubInstance> externalAlive, builtInAlive;
    {
        auto e = stub(external), b = stub();
        externalAlive = e;
        builtInAlive = b;
        graph.addNode(e, 1);
        graph.addNode(b, 2);
    }
    graph.prepareToPlay(44100.0, 64);
    EXPECT_TRUE(graph.getNodeForId(1)->isExternalPlugin());
    EXPECT_FALSE(graph.getNodeForId(2)->isExternalPlugin());

    graph.removeNode(1);
    graph.removeNode(2);
    // Removing a node takes it off the list, but the sequence built earlier keeps its processor
    // alive until the next build replaces it.
    EXPECT_FALSE(builtInAlive.expired()) << "the running sequence still renders it";

    // Read before the rebuild, so the measured time cannot come out shorter than the real delay.
    const auto rebuiltAt = juce::Time::getMillisecondCounter();
    graph.rebuild();
    EXPECT_TRUE(builtInAlive.expired());
    EXPECT_FALSE(externalAlive.expired());

    ASSERT_TRUE(loop.runUntil([&] { return externalAlive.expired(); }, 5000));
    // The limit of 900 leaves some slack below a full second. The unsigned subtraction stays
    // correct even if the millisecond counter wraps around in between.
    EXPECT_GE(juce::Time::getMillisecondCounter() - rebuiltAt, 900u);
}

TEST(ProcessingGraph, HandsItsPlayHeadToEveryNodeAndToNodesAddedLater)
{
    struct FixedPlayHead : juce::AudioPlayHead
    {
        juce::Optional<PositionInfo> getPosition() const override { return PositionInfo{}; }
    } playHead;

    // Comes after the play head, so the graph is gone before the play head it points to.
    Graph graph;
    auto early = stub(), late = stub();
    graph.addNode(early, 1);
    graph.setPlayHead(&playHead);
    // Added after the play head was set, so this node must receive it on being added.
    graph.addNode(late, 2);

    EXPECT_EQ(early->getPlayHead(), &playHead);
    EXPECT_EQ(late->getPlayHead(), &playHead);

    // Clearing must reach the nodes too, or they would keep a pointer to a play head that may be
    // gone.
    graph.setPlayHead(nullptr);
    EXPECT_EQ(early->getPlayHead(), nullptr);
}

TEST(ProcessingGraph, DescribesItsDoorsAsGraphIoPlugInsWithTheGraphsChannelCounts)
{
    Graph graph;
    // 0 inputs and 32 outputs: two unequal counts show which side of the graph a door takes its
    // channels from.
    graph.setPlayConfigDetails(0, 32, 44100.0, 512);
    auto output = std::make_shared<IO>(IO::audioOutputNode);
    graph.addNode(output, 2);

    juce::PluginDescription description;
    output->fillInPluginDescription(description);
    EXPECT_EQ(description.name, "Audio Output");
    EXPECT_EQ(description.uniqueId, juce::String("Audio Output").hashCode());
    EXPECT_EQ(description.category, "I/O devices");
    EXPECT_EQ(description.pluginFormatName, "graph-io");
    EXPECT_EQ(description.manufacturerName, "Sorvix");
    EXPECT_EQ(description.version, "1.0");
    // The sides are swapped: the door takes in the 32 channels that the graph sends out, and has
    // no outputs of its own inside the graph.
    EXPECT_EQ(description.numInputChannels, 32);
    EXPECT_EQ(description.numOutputChannels, 0);

    const std::pair<IO::IODeviceType, const char*> names[] = {{IO::audioInputNode, "Audio Input"},
                                                              {IO::audioOutputNode, "Audio Output"},
                                                              {IO::midiInputNode, "Midi Input"},
                                                              {IO::midiOutputNode, "Midi Output"}};
    // The names are available without a graph, since these processors are never added to one.
    for (const auto& [type, name] : names)
        EXPECT_EQ(IO(type).getName(), name);
}

} // namespace
