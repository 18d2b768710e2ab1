/*
 * Checks how the processor graph compiles its nodes and connections into one list of render
 * operations per thread, and how those lists render audio and MIDI. The structural tests build a
 * graph of stubs, compile it through prepareToPlay or rebuild, and compare printed operations,
 * thread assignments or latencies with expected ones. Two tests drive single delay operations
 * directly on render buffers. A wide graph of stateful shapers is rendered with fixed
 * pseudo-random block lengths at several processor counts, and its floats and MIDI events must
 * match the single-threaded result exactly.
 */
#include "graph/GraphTestSupport.h"
#include "hosting/graph/RenderOp.h"

#include "support/StubProcessor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <random>

namespace
{
using graphtest::StubInstance;
using graphtest::StubSetup;
using Graph = MivoAudioProcessorGraph;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

// Gives the stub as many outputs as inputs, so stubs can be chained channel by channel. The format
// matters to thread assignment: tests that need a node treated as an external plug-in pass "VST".
std::shared_ptr<StubInstance> stub(const juce::String& name, int channels = 1, int latency = 0,
                                   const juce::String& format = "Stub")
{
    StubSetup setup;
    setup.name = name;
    setup.inputs = channels;
    setup.outputs = channels;
    setup.latency = latency;
    setup.format = format;
    return std::make_shared<StubInstance>(setup);
}

TEST(RenderSequence, RenderThreadCountFollowsTheProcessorCount)
{
    // Two processors are left free, but one render thread always remains: 8 gives 6, 4 gives 2,
    // and 3, 2 and 1 all give 1. With multicore off the count is 1 whatever the machine has.
    const std::pair<int, int> cases[] = {{1, 1}, {2, 1}, {3, 1}, {4, 2}, {8, 6}};
    for (const auto& [processors, threads] : cases)
    {
        EXPECT_EQ(Graph::renderThreadCountFor(processors, true), threads) << processors;
        EXPECT_EQ(Graph::renderThreadCountFor(processors, false), 1) << processors;
    }

    Graph graph;
    // No sequence has been compiled yet, so there are no threads to count. Later changes of the
    // processor count or the multicore switch are read here only after a rebuild.
    EXPECT_EQ(graph.getNumRenderThreads(), 0);
    graph.setProcessorCount(8);
    graph.rebuild();
    EXPECT_EQ(graph.getNumRenderThreads(), 6);
    graph.setMulticore(false);
    graph.rebuild();
    EXPECT_EQ(graph.getNumRenderThreads(), 1);
}

TEST(RenderSequence, TwoChainsOfExternalPlugInsTakeOneThreadEach)
{
    Graph graph;
    // Four processors give two render threads, one for each of the two chains.
    graph.setProcessorCount(4);
    for (juce::uint32 id = 1; id <= 4; ++id)
        graph.addNode(stub("P" + juce::String(id), 2, 0, "VST"), id);
    // The chains are 1 -> 2 and 3 -> 4. Keeping a chain on one thread means its second node never
    // has to wait for another thread.
    ASSERT_TRUE(graph.addConnection(1, 0, 2, 0));
    ASSERT_TRUE(graph.addConnection(3, 0, 4, 0));
    graph.rebuild();

    ASSERT_EQ(graph.getNumRenderThreads(), 2);
    const std::pair<juce::uint32, int> expected[] = {{1, 0}, {2, 0}, {3, 1}, {4, 1}};
    for (const auto& [node, thread] : expected)
        EXPECT_EQ(graph.getRenderThreadOfNode(node), thread) << "P" << node;
}

TEST(RenderSequence, OrdersEveryNodeAfterItsInputsAndKeepsTheRestInOrderOfAddition)
{
    Graph graph;
    // Added against the flow of the signal, with ids that differ from the order of addition. B
    // feeds C and so goes before it, A goes before B, and D, which feeds nothing, stays at the
    // end.
    graph.addNode(stub("C"), 3);
    graph.addNode(stub("B"), 2);
    graph.addNode(stub("A"), 1);
    graph.addNode(stub("D"), 4);
    graph.addConnection(1, 0, 2, 0);
    graph.addConnection(2, 0, 3, 0);
    graph.prepareToPlay(44100.0, 16);

    juce::StringArray runs;
    const auto lists = graph.describeRenderSequence();
    // Only node runs matter for the order; clears, copies and adds are skipped. "run-node A(1) a0
    // m0 " is cut down to "A".
    for (const auto& text : lists.at(0))
        if (text.startsWith("run-node "))
            runs.add(text.fromFirstOccurrenceOf("run-node ", false, false).upToFirstOccurrenceOf("(", false, false));
    EXPECT_EQ(runs.joinIntoString(","), "A,B,C,D");
}

TEST(RenderSequence, PutsEachNodeBeforeTheFirstListedNodeItFeedsInOrderOfAddition)
{
    // Links are pairs of source and destination id; order lists the node names as they should run.
    struct Case
    {
        const char* what;
        std::vector<std::pair<juce::uint32, juce::uint32>> links;
        const char* order;
    };
    // Nodes A, B, C, D are added in that order, with ids 1 to 4.
    const Case cases[] = {
        {"unconnected", {}, "A,B,C,D"},
        {"the last feeds the first", {{3, 1}}, "C,A,B,D"},
        {"two pairs", {{4, 2}, {3, 1}}, "C,A,D,B"},
        {"a chain backwards", {{4, 3}, {3, 2}, {2, 1}}, "D,C,B,A"},
        {"one feeds two", {{3, 1}, {3, 2}}, "C,A,B,D"},
        {"a loop keeps every node once", {{1, 2}, {2, 1}, {4, 3}}, "B,A,D,C"},
    };
    for (const auto& c : cases)
    {
        Graph graph;
        // One render thread puts every node into list 0, the only one read below.
        graph.setProcessorCount(1);
        for (juce::uint32 id = 1; id <= 4; ++id)
            graph.addNode(stub(juce::String::charToString(static_cast<juce::juce_wchar>('A' + id - 1))), id);
        for (const auto& [from, to] : c.links)
            ASSERT_TRUE(graph.addConnection(from, 0, to, 0)) << c.what;
        graph.prepareToPlay(44100.0, 16);

        juce::StringArray runs;
        const auto lists = graph.describeRenderSequence();
        for (const auto& text : lists.at(0))
            if (text.startsWith("run-node "))
                runs.add(text.fromFirstOccurrenceOf("run-node ", false, false)
                             .upToFirstOccurrenceOf("(", false, false));
        EXPECT_EQ(runs.joinIntoString(","), c.order) << c.what;
        graph.releaseResources();
    }
}

// One graph and what it must compile to: the exact operations of each render thread in order, and
// the latency expected at chosen node ids. An empty latency map checks none.
struct SequenceCase
{
    const char* what;
    // Runs after the default processor count and channel layout are set and before prepareToPlay,
    // so a case can still override either.
    std::function<void(Graph&)> make;
    std::vector<std::vector<const char*>> threads;
    std::map<juce::uint32, int> latencies;
};

TEST(RenderSequence, CompilesGraphsIntoTheseOperations)
{
    // A with a latency of 64 and a plain B both feed the single input of M. A is added first
    // either way; swapping the two ids changes only which source is taken first when M's input is
    // mixed.
    const auto latencyMix = [](juce::uint32 slowId, juce::uint32 plainId, bool compensate)
    {
        return [=](Graph& graph)
        {
            graph.setDelayCompensation(compensate);
            graph.addNode(stub("A", 1, 64), slowId);
            graph.addNode(stub("B"), plainId);
            graph.addNode(stub("M"), 3);
            graph.addConnection(slowId, 0, 3, 0);
            graph.addConnection(plainId, 0, 3, 0);
        };
    };

    // Operations name the source before the destination: "add-audio-buf a1 a0" adds a1 into a0,
    // which M then works on. A comes out 64 samples late, so B's buffer a1 is delayed by 64 before
    // the sum in both compensated cases. The sum lands in the buffer of the source taken first: a0
    // when A has id 1, a1 when B has. The expected latencies accumulate along the path, so M shows
    // 64 though it adds none itself; without compensation all are 0.
    const SequenceCase cases[] = {
        {"a mix of a latency-64 path, taken first, and a plain one",
         latencyMix(1, 2, true),
         {{"clear-audio-buf a0", "run-node A(1) a0   m0 ", "clear-audio-buf a1", "run-node B(2) a1   m0 ",
           "delay-audio-buf a1 64", "add-audio-buf a1 a0", "run-node M(3) a0   m0 "}},
         {{1, 64}, {2, 0}, {3, 64}}},
        {"the same mix with the plain path taken first",
         latencyMix(2, 1, true),
         {{"clear-audio-buf a0", "run-node A(2) a0   m0 ", "clear-audio-buf a1", "run-node B(1) a1   m0 ",
           "delay-audio-buf a1 64", "add-audio-buf a0 a1", "run-node M(3) a1   m0 "}},
         {{2, 64}, {1, 0}, {3, 64}}},
        {"the mix without delay compensation",
         latencyMix(1, 2, false),
         {{"clear-audio-buf a0", "run-node A(1) a0   m0 ", "clear-audio-buf a1", "run-node B(2) a1   m0 ",
           "add-audio-buf a1 a0", "run-node M(3) a0   m0 "}},
         {{1, 0}, {2, 0}, {3, 0}}},
        {"an input read from another thread",
         [](Graph& graph)
         {
             // Two render threads, so P1 goes to thread 0 and P2 to thread 1. The output node on
             // thread 0 waits until thread 1 has reached position 1, which thread 1 sets after
             // running P2; reading a1 earlier could catch an unfinished buffer. P2's result is
             // copied into a0, free again because nothing reads P1, and a2 is cleared as silence
             // for the unconnected second channel.
             graph.setProcessorCount(4);
             graph.addNode(stub("P1", 1, 0, "VST"), 1);
             graph.addNode(stub("P2", 1, 0, "VST"), 2);
             graph.addNode(std::make_shared<IO>(IO::audioOutputNode), 9);
             graph.addConnection(2, 0, 9, 0);
         },
         {{"clear-audio-buf a0", "run-node P1(1) a0   m0 ", "wait 1 1", "copy-audio-buf a1 a0",
           "clear-audio-buf a2", "run-node Audio Output(9) a0 a2   m0 "},
          {"clear-audio-buf a1", "run-node P2(2) a1   m1 ", "set-position 1 1"}},
         {}},
        {"a MIDI sink without a MIDI connection and a node without MIDI",
         [](Graph& graph)
         {
             // S accepts MIDI but nothing is connected to it, so m0 must be cleared before it
             // runs, or it could hear leftovers. N takes no MIDI and needs no such clear. Nothing
             // reads N's output, so S reuses a0.
             StubSetup sink;
             sink.name = "S";
             sink.acceptsMidi = true;
             sink.inputs = sink.outputs = 1;
             graph.addNode(stub("N"), 1);
             graph.addNode(std::make_shared<StubInstance>(sink), 2);
         },
         {{"clear-audio-buf a0", "run-node N(1) a0   m0 ", "clear-audio-buf a0", "clear-midi-buf m0",
           "run-node S(2) a0   m0 "}},
         {}},
    };

    for (const auto& c : cases)
    {
        Graph graph;
        graph.setProcessorCount(1);
        // No inputs and two outputs: this is why the audio output node in the two-thread case has
        // two channels to fill.
        graph.setPlayConfigDetails(0, 2, 44100.0, 32);
        c.make(graph);
        graph.prepareToPlay(44100.0, 32);

        const auto lists = graph.describeRenderSequence();
        // Stops here on a mismatch, since the loop below indexes the expected lists by the actual
        // thread number.
        ASSERT_EQ(lists.size(), c.threads.size()) << c.what;
        for (size_t t = 0; t < lists.size(); ++t)
        {
            juce::StringArray expected;
            for (auto* text : c.threads[t])
                expected.add(text);
            // Joined into one text so that a failure prints both whole sequences, with order and
            // spacing compared exactly.
            EXPECT_EQ(lists[t].joinIntoString("\n"), expected.joinIntoString("\n")) << c.what << ", thread " << t;
        }
        for (const auto& [node, latency] : c.latencies)
            EXPECT_EQ(graph.getNodeLatency(node), latency) << c.what << ", node " << node;
    }
}

/** The amounts of every delay operation of the graph's sequence, on any thread. */
std::vector<int> delayAmountsOf(const Graph& graph)
{
    std::vector<int> amounts;
    // The amount is the last word of a printed delay: "delay-audio-buf a1 64" yields 64. The
    // prefix matches audio and MIDI delays alike.
    for (const auto& list : graph.describeRenderSequence())
        for (const auto& op : list)
            if (op.startsWith("delay-"))
                amounts.push_back(op.fromLastOccurrenceOf(" ", false, false).getIntValue());
    return amounts;
}

TEST(RenderSequence, APlugInsLatencyCountsFromNoneToTenSecondsAtTheGraphsRateAndAPathSaturatesThere)
{
    constexpr int highest = std::numeric_limits<int>::max();
    // The latency each plug-in reports, how many of them stand in a row, the sample rate, and the
    // total the graph should compensate for.
    struct Case
    {
        const char* what;
        int reported;
        int inSeries;
        double rate;
        int compensated;
    };
    // The cap is ten seconds in samples: 441000 at 44.1 kHz and 960000 at 96 kHz. Negative reports
    // count as 0. Sums along a path stop at the same cap, so 300000 + 300000 gives 441000, and
    // three reports of the highest int neither overflow nor reach three times the cap.
    const Case cases[] = {
        {"a plain latency", 4410, 1, 44100.0, 4410},
        {"2^31 - 1", highest, 1, 44100.0, 441000},
        {"2^31 - 1 at 96 kHz", highest, 1, 96000.0, 960000},
        {"a negative latency", -5, 1, 44100.0, 0},
        {"the lowest int", std::numeric_limits<int>::min(), 1, 44100.0, 0},
        {"three of 2^31 - 1 in a row", highest, 3, 44100.0, 441000},
        {"two that add up past the cap", 300000, 2, 44100.0, 441000},
    };

    for (const auto& c : cases)
    {
        // Audio in -> the reporting plug-ins in a row -> audio out, beside a plain plug-in from in to out.
        graphtest::FilterGraphRig rig(nullptr, 2, 2);
        rig.graph->getProcessingGraph().setProcessorCount(1);
        StubSetup reporting;
        reporting.latency = c.reported;
        reporting.appliesLatency = false;
        const auto description = rig.stubs->install(reporting);
        StubSetup plain;
        plain.file = "/stubs/plain.so";
        rig.addIO(1, IO::audioInputNode);
        rig.addIO(2, IO::audioOutputNode);
        // Id of the last node in the row so far. It starts at the audio input, and after the loop
        // it names the last reporting plug-in, whose accumulated latency is checked below.
        int previous = 1;
        for (int i = 0; i < c.inSeries; ++i)
        {
            rig.graph->addNode(10 + i, description);
            rig.graph->addConnections(previous, 0, 10 + i, 0, 2);
            previous = 10 + i;
        }
        rig.graph->addConnections(previous, 0, 2, 0, 2);
        rig.graph->addNode(20, rig.stubs->install(plain));
        rig.graph->addConnections(1, 0, 20, 0, 2);
        rig.graph->addConnections(20, 0, 2, 0, 2);
        // The rate has to be known when latencies are worked out, because the ten-second cap is
        // counted in samples of it.
        rig.graph->prepareToPlay(c.rate, 64);
        rig.graph->rebuild();

        EXPECT_EQ(rig.graph->getEndToEndLatency(previous), c.compensated) << c.what;
        // The plain plug-in's own path stays at 0: the compensating delay sits behind it, where
        // the two paths meet at the output.
        EXPECT_EQ(rig.graph->getEndToEndLatency(20), 0) << c.what;
        EXPECT_EQ(rig.graph->getLatencySamples(), c.compensated) << c.what;
        // Only the plain path is delayed, one line per channel of a sample more than its delay: at most
        // ten seconds of floats each, however large the report.
        const auto expected =
            c.compensated > 0 ? std::vector<int>{c.compensated, c.compensated} : std::vector<int>{};
        // With nothing to compensate the sequence must hold no delay operation at all, not one of
        // length 0.
        EXPECT_EQ(delayAmountsOf(rig.graph->getProcessingGraph()), expected) << c.what;

        juce::AudioBuffer<float> block(2, 64);
        block.clear();
        juce::MidiBuffer events;
        // Silence in must give silence out, so what a fresh delay line returns before its first
        // input arrives has to be zeros.
        rig.graph->processBlock(block, events);
        EXPECT_EQ(block.getMagnitude(0, 64), 0.0f) << c.what;
    }
}

TEST(RenderSequence, OperationsPrintThemselvesOnOneLine)
{
    using namespace renderops;
    // These strings are the vocabulary the sequence tests compare against. Wait and SetPosition
    // print thread then position; copies and adds print source then destination; delays print
    // buffer then amount in samples.
    const std::pair<std::unique_ptr<RenderOp>, const char*> cases[] = {
        {std::make_unique<Wait>(2, 7), "wait 2 7"},
        {std::make_unique<SetPosition>(0, 3), "set-position 0 3"},
        {std::make_unique<ClearAudioBuffer>(12), "clear-audio-buf a12"},
        {std::make_unique<CopyAudioBuffer>(1, 0), "copy-audio-buf a1 a0"},
        {std::make_unique<AddAudioBuffer>(3, 10), "add-audio-buf a3 a10"},
        {std::make_unique<DelayAudioBuffer>(4, 100), "delay-audio-buf a4 100"},
        {std::make_unique<ClearMidiBuffer>(0), "clear-midi-buf m0"},
        {std::make_unique<CopyMidiBuffer>(2, 1), "copy-midi-buf m2 m1"},
        {std::make_unique<AddMidiBuffer>(0, 5), "add-midi-buf m0 m5"},
        {std::make_unique<DelayMidiBuffer>(1, 64), "delay-midi-buf m1 64"},
    };
    // Bound by reference because the pairs hold unique_ptrs, which cannot be copied.
    for (const auto& [op, text] : cases)
        EXPECT_EQ(op->print(), text);
}

TEST(RenderSequence, AnAudioDelayLineCarriesOverFromBlockToBlock)
{
    renderops::RenderBuffers buffers;
    buffers.allocate(1, 0, 1, 5);
    // Delays buffer 0 by three samples, fewer than the block of five, so each block gives out both
    // the tail of the last one and the start of its own input.
    renderops::DelayAudioBuffer delay(0, 3);

    // Runs one block through the delay, which works in place: the buffer holds the input before
    // perform and the output after it. The input must have five samples.
    auto run = [&](std::vector<float> in)
    {
        for (int i = 0; i < 5; ++i)
            buffers.audio.setSample(0, i, in[static_cast<size_t>(i)]);
        delay.perform(buffers, 5);
        std::vector<float> out;
        for (int i = 0; i < 5; ++i)
            out.push_back(buffers.audio.getSample(0, i));
        return out;
    };

    // The first block starts with three zeros from the empty line and leaves 3, 4 and 5 inside;
    // the second block, itself silent, must bring these out first.
    EXPECT_EQ(run({1, 2, 3, 4, 5}), (std::vector<float>{0, 0, 0, 1, 2}));
    EXPECT_EQ(run({0, 0, 0, 0, 0}), (std::vector<float>{3, 4, 5, 0, 0}));
}

TEST(RenderSequence, AMidiDelayHoldsAnEventBackAcrossBlocks)
{
    renderops::RenderBuffers buffers;
    buffers.allocate(0, 1, 1, 64);
    // The delay is longer than a block. An event at 10 is due at 10 + 100 = 110, which is sample
    // 110 - 64 = 46 of block 1.
    renderops::DelayMidiBuffer delay(0, 100);

    std::vector<std::pair<int, int>> heard; // block, time
    for (int block = 0; block < 4; ++block)
    {
        auto& midi = buffers.midi[0];
        // The delay writes its output into the same buffer it reads, so an event given out in one
        // block must be removed or it would enter the delay again as new input.
        midi.clear();
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 10);
        delay.perform(buffers, 64);
        for (const auto meta : midi)
            heard.emplace_back(block, meta.samplePosition);
    }
    // Running on to block 3 shows that the event comes out once and is not repeated.
    EXPECT_EQ(heard, (std::vector<std::pair<int, int>>{{1, 46}}));
}

/** Counts its blocks and their lengths. */
class CountingProcessor : public StubInstance
{
public:
    CountingProcessor() : StubInstance(StubSetup{}) {}
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        // Recorded before the stub processes, so a call with no samples still leaves an entry: {0}
        // means run with an empty block, {} means not run at all.
        lengths.push_back(audio.getNumSamples());
        StubInstance::processBlock(audio, midi);
    }
    std::vector<int> lengths;
};

TEST(RenderSequence, ABlockOfNoSamplesRunsEveryNodeOnOneThreadAndNoneOnSeveral)
{
    // One processor gives one render thread and 8 give six, which covers both ways of handling an
    // empty block.
    for (int processors : {1, 8})
    {
        Graph graph;
        graph.setProcessorCount(processors);
        std::vector<std::shared_ptr<CountingProcessor>> counters;
        for (juce::uint32 id = 1; id <= 6; ++id)
        {
            counters.push_back(std::make_shared<CountingProcessor>());
            graph.addNode(counters.back(), id);
        }
        graph.prepareToPlay(44100.0, 32);

        juce::AudioBuffer<float> empty(2, 0);
        juce::MidiBuffer midi;
        graph.processBlock(empty, midi);

        for (const auto& counter : counters)
            EXPECT_EQ(counter->lengths, processors == 1 ? std::vector<int>{0} : std::vector<int>{}) << processors;
    }
}

/** Takes MIDI and rewrites its buffer with what it makes of it, as hosted plug-ins do; here nothing. */
class MidiEater : public StubInstance
{
public:
    explicit MidiEater(const juce::String& name) : StubInstance(setup(name)) {}
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // Counted before the clear, since the clear is what could rob nodes that read the same
        // buffer later.
        heard += midi.getNumEvents();
        midi.clear();
    }
    int heard = 0;

private:
    static StubSetup setup(const juce::String& name)
    {
        StubSetup s;
        s.name = name;
        s.acceptsMidi = true;
        return s;
    }
};

TEST(RenderSequence, ANodeThatRewritesItsMidiLeavesTheOtherReadersTheirs)
{
    Graph graph;
    graph.setProcessorCount(1);
    graph.addNode(std::make_shared<IO>(IO::midiInputNode), 1);
    std::vector<std::shared_ptr<MidiEater>> eaters;
    // All three eaters read the one MIDI input. On a single thread they run one after another, so
    // if they shared a buffer the first would empty it and the others would count 0.
    for (juce::uint32 id = 10; id < 13; ++id)
    {
        eaters.push_back(std::make_shared<MidiEater>("eater" + juce::String(id)));
        graph.addNode(eaters.back(), id);
        ASSERT_TRUE(graph.addConnection(1, Graph::midiChannelIndex, id, Graph::midiChannelIndex));
    }
    graph.prepareToPlay(44100.0, 64);

    juce::AudioBuffer<float> audio(2, 64);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 3);
    graph.processBlock(audio, midi);

    for (const auto& eater : eaters)
        EXPECT_EQ(eater->heard, 1) << eater->getName();
}

//==============================================================================
/** A stereo processor whose output depends on every input sample, its own past and its MIDI:
    any change of summing order, delay or thread timing shows in the bits. */
class Shaper : public testsupport::StubPluginInstance
{
public:
    // The external flag only picks the format name, "VST" or "Test"; the sound is the same. The
    // reported latency is not applied to the audio, so it shows only through the delays the graph
    // adds elsewhere.
    Shaper(const juce::String& n, float g, int latencyToReport, bool external)
        : StubPluginInstance(BusesProperties()
                                        .withInput("In", juce::AudioChannelSet::stereo(), true)
                                        .withOutput("Out", juce::AudioChannelSet::stereo(), true),
                             external ? "VST" : "Test"),
          name(n), gain(g)
    {
        setLatencySamples(latencyToReport);
    }

    const juce::String getName() const override { return name; }
    // Clears the past of both channels, so every rendering starts from the same state.
    void prepareToPlay(double, int) override { memory[0] = memory[1] = 0.0f; }
    void releaseResources() override {}
    void processBlock(juce::AudioBuffer<float>& audio, juce::MidiBuffer& midi) override
    {
        // A block with any MIDI event lifts every sample of that block, so an event that arrives
        // one block early or late changes the audio too.
        const float push = midi.isEmpty() ? 0.0f : 0.125f;
        for (int c = 0; c < 2; ++c)
        {
            auto* data = audio.getWritePointer(c);
            for (int i = 0; i < audio.getNumSamples(); ++i)
            {
                // Each sample keeps 0.37 of the past. With gain 0.5, no MIDI and inputs 1 then 0,
                // memory is 0.5 then 0.185, and the outputs are about 0.333 and 0.156. The
                // division keeps the output within -1 to 1 while memory itself stays unsquashed.
                memory[c] = memory[c] * 0.37f + data[i] * gain + push;
                data[i] = memory[c] / (1.0f + std::abs(memory[c]));
            }
        }
    }
    // The MIDI buffer is left untouched by processBlock, so events travel down the whole chain.
    bool producesMidi() const override { return true; }

private:
    juce::String name;
    float gain;
    float memory[2] = {};
};

/** Input doors → 12 chains of 3 shapers (some external, some with latency, some crossing over to a
    neighbouring chain) → one mixing shaper → output doors; MIDI in to every chain head, MIDI out
    from the mix. */
void buildWideGraph(Graph& graph)
{
    graph.setPlayConfigDetails(2, 2, 44100.0, 256);
    graph.addNode(std::make_shared<IO>(IO::audioInputNode), 1);
    graph.addNode(std::make_shared<IO>(IO::audioOutputNode), 2);
    graph.addNode(std::make_shared<IO>(IO::midiInputNode), 3);
    graph.addNode(std::make_shared<IO>(IO::midiOutputNode), 4);
    const juce::uint32 mix = 5;
    graph.addNode(std::make_shared<Shaper>("mix", 0.25f, 0, false), mix);

    constexpr int chains = 12, length = 3;
    for (int chain = 0; chain < chains; ++chain)
    {
        for (int step = 0; step < length; ++step)
        {
            // Ids run from 100 to 102 for chain 0 up to 210 to 212 for chain 11, so the previous
            // step of a chain is always id - 1.
            const auto id = static_cast<juce::uint32>(100 + chain * 10 + step);
            const auto gain = 0.5f + 0.07f * static_cast<float>(chain) + 0.11f * static_cast<float>(step);
            // Only the middle step of chains 1, 4, 7 and 10 reports latency: 7, 28, 49 and 70
            // samples. The paths meeting at the mix therefore need different delays.
            const auto latency = (chain % 3 == 1 && step == 1) ? 7 * chain : 0;
            graph.addNode(std::make_shared<Shaper>("s" + juce::String(id), gain, latency, chain % 2 == 0), id);
            const auto from = step == 0 ? juce::uint32(1) : id - 1;
            for (int c = 0; c < 2; ++c)
                graph.addConnection(from, c, id, c);
            graph.addConnection(step == 0 ? juce::uint32(3) : id - 1, Graph::midiChannelIndex, id,
                                Graph::midiChannelIndex);
        }
        const auto last = static_cast<juce::uint32>(100 + chain * 10 + length - 1);
        for (int c = 0; c < 2; ++c)
            graph.addConnection(last, c, mix, c);
        graph.addConnection(last, Graph::midiChannelIndex, mix, Graph::midiChannelIndex);
        // For chain 1 this links channel 0 of 101 to channel 1 of 112, where it is summed with
        // 111. As 111 reports 7 samples, the cross-over must be delayed by 7, and with chains on
        // different threads it makes one wait for another.
        if (chain > 0) // a cross-over from the previous chain's middle
            graph.addConnection(static_cast<juce::uint32>(100 + (chain - 1) * 10 + 1), 0,
                                static_cast<juce::uint32>(100 + chain * 10 + 2), 1);
    }
    for (int c = 0; c < 2; ++c)
        graph.addConnection(mix, c, 2, c);
    graph.addConnection(mix, Graph::midiChannelIndex, 4, Graph::midiChannelIndex);
}

struct Rendered
{
    std::vector<float> audio;
    std::vector<std::pair<int, int>> midi; // sample position, note
};

// Renders the same input whatever the processor count, so that two results can be compared sample
// by sample.
Rendered renderWideGraph(int processors)
{
    Graph graph;
    graph.setProcessorCount(processors);
    buildWideGraph(graph);
    graph.prepareToPlay(44100.0, 256);
    EXPECT_EQ(graph.getNumRenderThreads(), Graph::renderThreadCountFor(processors, true));
    // A thread without any node would mean the comparison covers fewer threads than it claims.
    for (const auto& list : graph.describeRenderSequence())
        EXPECT_TRUE(list.joinIntoString("\n").contains("run-node ")) << "a thread without work";

    // The fixed seed makes every call within a run draw the same block lengths.
    std::mt19937 random(4711);
    Rendered result;
    int position = 0;
    for (int block = 0; block < 60; ++block)
    {
        // Lengths go past the 256 samples the graph was prepared for, and down to 0, so both
        // oversized and empty blocks are rendered.
        const int length = std::uniform_int_distribution<int>(0, 300)(random);
        juce::AudioBuffer<float> audio(2, length);
        // The phase continues from block to block through position, and channel 1 runs at twice
        // the frequency, so swapped channels would show.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                audio.setSample(c, i, std::sin(0.01f * static_cast<float>(position + i) * (c + 1.0f)));
        juce::MidiBuffer midi;
        // Every fourth block carries one note in its middle, numbered from 40 to 96, so each event
        // can be told apart. Empty blocks get none, as they have no sample to place it on.
        if (length > 0 && block % 4 == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 40 + block, 0.5f), length / 2);

        graph.processBlock(audio, midi);

        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < length; ++i)
                result.audio.push_back(audio.getSample(c, i));
        // Positions are made absolute by adding the block's start, so an event that slips into a
        // neighbouring block still shows as a difference only if its time changed.
        for (const auto meta : midi)
            result.midi.emplace_back(position + meta.samplePosition, meta.getMessage().getNoteNumber());
        position += length;
    }
    return result;
}

TEST(RenderSequence, RendersOnSeveralThreadsBitForBitAsOnOne)
{
    const auto single = renderWideGraph(1);
    // Two empty renderings would be equal too, so the reference must hold audio and MIDI first.
    ASSERT_FALSE(single.audio.empty());
    ASSERT_FALSE(single.midi.empty());

    for (int processors : {4, 5, 8}) // 2, 3 and 6 render threads
    {
        const auto several = renderWideGraph(processors);
        // Has to stop on unequal sizes, since memcmp below reads as many bytes from both.
        ASSERT_EQ(several.audio.size(), single.audio.size()) << processors;
        // Compares bits rather than values, so even 0.0 against -0.0 counts as a difference;
        // adding the same floats in another order would already fail.
        EXPECT_EQ(std::memcmp(several.audio.data(), single.audio.data(), single.audio.size() * sizeof(float)), 0)
            << processors;
        EXPECT_EQ(several.midi, single.midi) << processors;
    }
}

TEST(RenderSequence, OutputDoorsRunOnTheAudioThreadWhateverFeedsThem)
{
    Graph graph;
    graph.setProcessorCount(8);
    buildWideGraph(graph);
    graph.addNode(std::make_shared<IO>(IO::audioOutputNode), 6);
    // The added output door is fed from chain 0 and from the middle of chain 1, besides doors 2
    // and 4 behind the mix. All three must still run on thread 0, the audio thread.
    graph.addConnection(100, 0, 6, 0);
    graph.addConnection(111, 1, 6, 1);
    graph.rebuild();

    for (juce::uint32 door : {2u, 4u, 6u})
        EXPECT_EQ(graph.getRenderThreadOfNode(door), 0) << door;
}

} // namespace
