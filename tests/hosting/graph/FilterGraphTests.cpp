/*
 * Tests the filter graph that holds hosted plug-ins as numbered nodes: creating and replacing
 * them, cabling, editor windows, listeners, latency, rendering and saved state. Stub plug-ins
 * stand for real ones: a setup is installed in the rig's stub format, and the description that
 * comes back is what the graph creates a node from. Each test builds its own rig, so no graph
 * state passes between tests. Tests that keep a pointer to a replaced or removed instance prepare
 * the graph first, because its render sequence then holds the old instance until the next build.
 */
#include "graph/GraphTestSupport.h"

#include "foundation/logging/InstanceLog.h"
#include "foundation/logging/LogFile.h"
#include "hosting/graph/PluginWindow.h"
#include "support/HeapCounter.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <typeinfo>

namespace
{

using graphtest::FilterGraphRig;
using graphtest::midi;
using graphtest::StubSetup;
using IO = MivoAudioProcessorGraph::AudioGraphIOProcessor;

/** Writes down every notification as a short line. */
struct RecordingListener : FilterGraph::Listener
{
    void processorChanged(FilterGraph&, juce::AudioProcessor*) override
    {
        calls.push_back("processorChanged");
    }
    void sampleRateChanged(FilterGraph&, double rate) override
    {
        calls.push_back("sampleRateChanged " + std::to_string(static_cast<int>(rate)));
    }
    void graphChanged(FilterGraph& graph) override
    {
        calls.push_back("graphChanged");
        // The hook runs after the call is written down, so a listener that removes itself in the
        // hook still counts that call.
        if (onGraphChanged)
            onGraphChanged(graph);
    }

    std::vector<std::string> calls;
    std::function<void(FilterGraph&)> onGraphChanged;
};

/** An instance log writing into a log file of its own. */
struct LogRig
{
    LogRig() : file(folder.get(), [] { return juce::Time(); }, {}), log(&file, 1) {}

    juce::String text() const { return file.getFile().loadFileAsString(); }

    // JUCE's shutdown deletes every log file still alive: this one is gone before that.
    juce::ScopedJuceInitialiser_GUI juce;
    // Members are made in this order and destroyed in reverse: the folder exists before the file
    // in it, and the file outlives the log that points to it.
    testsupport::TempFolder folder;
    logging::LogFile file;
    logging::InstanceLog log;
};

StubSetup named(const juce::String& name, const juce::String& file)
{
    StubSetup setup;
    setup.name = name;
    setup.file = file;
    return setup;
}

TEST(FilterGraph, PreparingTellsOfARateChangeOnlyWhenTheRateChangesAndAlwaysOfTheGraph)
{
    FilterGraphRig rig;
    RecordingListener listener;
    rig.graph->addListener(&listener);

    // The first call only sets the rate to compare with, and its notifications are dropped. The
    // next two keep 44100, one of them with a smaller block, so they tell of the graph alone.
    rig.graph->prepareToPlay(44100.0, 512);
    listener.calls.clear();
    rig.graph->prepareToPlay(44100.0, 512);
    rig.graph->prepareToPlay(44100.0, 256);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"graphChanged", "graphChanged"}));

    listener.calls.clear();
    rig.graph->prepareToPlay(48000.0, 256);
    EXPECT_EQ(listener.calls, (std::vector<std::string>{"sampleRateChanged 48000", "graphChanged"}));
    rig.graph->removeListener(&listener);
}

TEST(FilterGraph, AListenerRemovedDuringANotificationIsNotCalledAndIsGoneAfterwards)
{
    FilterGraphRig rig;
    RecordingListener first, second, third;
    rig.graph->addListener(&first);
    rig.graph->addListener(&second);
    rig.graph->addListener(&third);
    // The first listener takes out the second, which is still waiting for its turn, and then
    // itself. The loop over the listeners must skip the second and still reach the third exactly
    // once, although the list shrinks under it.
    first.onGraphChanged = [&](FilterGraph& graph)
    {
        graph.removeListener(&second);
        graph.removeListener(&first);
    };

    rig.graph->rebuild();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(third.calls.size(), 1u);

    // A second round shows that the removals last: only the third listener's count rises, from 1
    // to 2.
    rig.graph->rebuild();
    EXPECT_EQ(first.calls.size(), 1u);
    EXPECT_TRUE(second.calls.empty());
    EXPECT_EQ(third.calls.size(), 2u);
    rig.graph->removeListener(&third);
}

TEST(FilterGraph, TellsListenersWhenAHostedInstanceReportsAChange)
{
    FilterGraphRig rig;
    RecordingListener listener;
    rig.graph->addListener(&listener);
    rig.graph->addNode(10, rig.stubs->install({}));

    rig.stubAt(10)->updateHostDisplay();
    EXPECT_EQ(listener.calls, std::vector<std::string>{"processorChanged"});

    // The pointer is taken before the removal, since the node can no longer be looked up
    // afterwards.
    auto* removed = rig.stubAt(10);
    rig.graph->prepareToPlay(44100.0, 64); // the render sequence holds the instance until the next build
    listener.calls.clear();
    rig.graph->removeNode(10);
    // The instance is still alive here but no longer belongs to a node, so its report must not
    // reach the graph's listeners.
    removed->updateHostDisplay();
    EXPECT_TRUE(listener.calls.empty());
    rig.graph->removeListener(&listener);
}

TEST(FilterGraph, FindsAMovedPlugInByFormatManufacturerCategoryNameAndInstrumentFlag)
{
    // The log is declared before the rig because the graph keeps using it: being destroyed in
    // reverse order, the rig goes first.
    LogRig log;
    FilterGraphRig rig(&log.log);
    auto moved = named("Verb", "/old/verb.so");
    // This description names the old path, which is never installed, so the node can only be made
    // by matching it with a known type.
    const auto stored = graphtest::describe(moved);

    auto otherMaker = named("Verb", "/new/other-maker.so");
    otherMaker.manufacturer = "Someone Else";
    auto instrument = named("Verb", "/new/instrument.so");
    instrument.instrument = true;
    // The list puts every added type first: added last to first, they stand in this order.
    for (const auto& setup :
         {named("Verb", "/newer/verb.so"), named("Verb", "/new/verb.so"), instrument, otherMaker})
        rig.known.addType(rig.stubs->install(setup));
    // Makes sure of the order the test rests on: other maker, instrument, "/new/verb.so",
    // "/newer/verb.so". The search has to pass over the first two, which differ in one field each,
    // and take the first of the two that match fully.
    ASSERT_EQ(rig.known.getTypes()[2].fileOrIdentifier, "/new/verb.so");

    rig.graph->addNode(10, stored);

    EXPECT_EQ(rig.stubAt(10)->setup.file, "/new/verb.so");
    EXPECT_TRUE(log.text().contains("Creating new instance of plug-in Verb"));
    EXPECT_TRUE(
        log.text().contains("Matched plug-in " + stored.createIdentifierString() + " with " +
                            graphtest::describe(named("Verb", "/new/verb.so")).createIdentifierString()));
}

TEST(FilterGraph, WidensAMonoMainBusToStereoOnlyWhenTheBusCanTakeTwoChannels)
{
    struct Case
    {
        const char* what;
        int inputs, outputs;
        bool flexible;
        int expectedInputs, expectedOutputs;
    };
    // Only a bus of exactly one channel is widened. In the second case the input goes from 1 to 2
    // while the output is already at 2; in the fourth the missing input stays at 0 and is not
    // invented.
    const Case cases[] = {
        {"mono in, mono out, flexible", 1, 1, true, 2, 2},
        {"mono in, stereo out, flexible", 1, 2, true, 2, 2},
        {"mono in, mono out, fixed", 1, 1, false, 1, 1},
        {"no input, mono out, flexible", 0, 1, true, 0, 2},
        {"stereo in, stereo out", 2, 2, true, 2, 2},
    };

    for (const auto& c : cases)
    {
        FilterGraphRig rig;
        StubSetup setup;
        setup.inputs = c.inputs;
        setup.outputs = c.outputs;
        setup.flexibleBuses = c.flexible;
        auto instance = rig.graph->createPluginInstance(rig.stubs->install(setup));
        EXPECT_EQ(instance->getTotalNumInputChannels(), c.expectedInputs) << c.what;
        EXPECT_EQ(instance->getTotalNumOutputChannels(), c.expectedOutputs) << c.what;
    }
}

TEST(FilterGraph, APlugInThatCannotBeCreatedThrowsTheFormatsErrorAndChangesNothingWithOrWithoutALog)
{
    // The graph takes a null log, so the failure has to run the same way with nothing to write to.
    for (bool withLog : {true, false})
    {
        LogRig log;
        FilterGraphRig rig(withLog ? &log.log : nullptr);
        rig.graph->addNode(10, rig.stubs->install(named("Kept", "/kept.so")));
        rig.graph->addConnections(10, 0, 10, 0, 1);
        // The log already holds the lines about the first plug-in; cutting off this length later
        // leaves only what the failure added.
        const auto before = log.text();

        // Described but never installed, so the stub format refuses it with its own message.
        const auto missing = graphtest::describe(named("Gone", "/gone.so"));
        try
        {
            rig.graph->createPluginFromDescription(10, missing, {});
            ADD_FAILURE() << "no exception";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_STREQ(e.what(), "No stub plug-in in /gone.so");
        }

        // The failed creation aimed at node 10 itself. Its plug-in must survive, which means the
        // new instance has to exist before the old one is given up.
        EXPECT_EQ(rig.stubAt(10)->setup.name, "Kept");
        EXPECT_EQ(rig.graph->getNodeIds(), std::vector<int>{10});
        if (withLog)
        {
            const auto added = log.text().substring(before.length());
            EXPECT_TRUE(
                added.contains("Failed to create plug-in with id " + missing.createIdentifierString()));
            EXPECT_TRUE(added.contains("No stub plug-in in /gone.so"));
        }
        else
        {
            // The log file exists in this run too, but the graph was not given it, so nothing may
            // be added.
            EXPECT_EQ(log.text(), before);
        }
    }
}

TEST(FilterGraph, CreatesPlugInsFromIdentifierStringsOfTheKnownListThenOfTheGraphIoFormat)
{
    FilterGraphRig rig;
    const auto synth = rig.stubs->install(named("Synth", "/synth.so"));
    rig.known.addType(synth);
    juce::MemoryBlock state("abc", 3);

    rig.graph->createPlugin(10, synth.createIdentifierString(), state);
    ASSERT_NE(rig.stubAt(10), nullptr);
    EXPECT_EQ(rig.stubAt(10)->state, state);

    // This description is not added to the known list here; its identifier has to be found through
    // the graph's own format.
    const auto output = InternalPluginFormat().getDescription(IO::audioOutputNode);
    rig.graph->createPlugin(2, output->createIdentifierString(), {});
    auto* io = dynamic_cast<IO*>(rig.graph->getPluginInstance(2));
    ASSERT_NE(io, nullptr);
    EXPECT_EQ(io->getType(), IO::audioOutputNode);

    // The inner handler checks the message and throws again, so that the outer check can see the
    // type of the exception as well.
    EXPECT_THROW(
        {
            try
            {
                rig.graph->createPlugin(11, "Stub-Nothing-0-0", {});
            }
            catch (const std::runtime_error& e)
            {
                EXPECT_STREQ(e.what(), "Plugin could not be created.");
                throw;
            }
        },
        std::runtime_error);
    EXPECT_FALSE(rig.graph->hasNode(11));
}

TEST(FilterGraph, CreatingOverANodeReplacesItsInstanceAndClosesItsWindow)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    struct Case
    {
        const char* what;
        StubSetup next;
    };
    auto same = named("Keys", "/keys.so");
    same.withEditor = true;
    auto other = named("Pads", "/pads.so");
    other.withEditor = true;

    // The same plug-in is tried too, because creating it again must still make a new instance
    // rather than keep the old one.
    for (const auto& c : {Case{"the same plug-in", same}, Case{"another plug-in", other}})
    {
        FilterGraphRig rig;
        juce::Component page;
        rig.graph->addNode(1, rig.stubs->install({}));
        rig.graph->addNode(10, rig.stubs->install(same));
        rig.graph->addConnections(1, 0, 10, 0, 2);
        auto* first = rig.stubAt(10);
        rig.graph->showEditor(10, &page, true);
        ASSERT_NE(first->getActiveEditor(), nullptr);
        rig.graph->prepareToPlay(44100.0,
                                 64); // the render sequence keeps the old instance until the next build

        rig.graph->createPluginFromDescription(10, rig.stubs->install(c.next), juce::MemoryBlock("s", 1));

        EXPECT_NE(rig.stubAt(10), first) << c.what;
        EXPECT_EQ(rig.stubAt(10)->setup.name, c.next.name) << c.what;
        // The new instance gets the given state exactly once.
        EXPECT_EQ(rig.stubAt(10)->stateCalls, 1) << c.what;
        EXPECT_EQ(first->getActiveEditor(), nullptr) << c.what << ": its window closed";
        // Replacing a node drops its cables, even when the plug-in is the same; a caller who wants
        // them has to connect the node again.
        EXPECT_TRUE(rig.graph->getConnections().empty()) << c.what;
    }
}

TEST(FilterGraph, RemovingAnUnknownNodeLeavesTheGraphAndOtherWindowsAlone)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    FilterGraphRig rig;
    juce::Component page;
    StubSetup withEditor;
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    rig.graph->showEditor(10, &page, true);

    // No node has the number 11, so neither node 10 nor its open editor may be touched.
    rig.graph->removeNode(11);
    EXPECT_EQ(rig.graph->getNodeIds(), std::vector<int>{10});
    EXPECT_NE(rig.stubAt(10)->getActiveEditor(), nullptr);

    rig.graph->removeNode(10);
    EXPECT_FALSE(rig.graph->hasNode(10));
}

TEST(FilterGraph, AddsEachChannelPairOnceAndSkipsWhatTheGraphRefuses)
{
    FilterGraphRig rig;
    StubSetup synth;
    synth.acceptsMidi = true;
    rig.graph->addNode(10, rig.stubs->install(named("A", "/a.so")));
    rig.graph->addNode(20, rig.stubs->install(synth));
    rig.addIO(6, IO::midiInputNode);

    rig.graph->addConnections(10, 0, 20, 0, 2);
    // Asking for the same two pairs again must add nothing: the list below holds (0, 0) and (1, 1)
    // once each.
    rig.graph->addConnections(10, 0, 20, 0, 2);
    rig.graph->addConnections(10, 1, 20, 1, 4); // only (1, 1) fits, and it exists
    rig.graph->addConnections(6, midi, 20, midi, 1);

    using C = FilterGraph::Connection;
    // The connections come back ordered by source node and not by when they were made: the MIDI
    // cable from node 6 was added last but stands first.
    EXPECT_EQ(rig.graph->getConnections(),
              (std::vector<C>{C(6, midi, 20, midi), C(10, 0, 20, 0), C(10, 1, 20, 1)}));
    EXPECT_TRUE(rig.graph->isConnected(10, 1, 20, 1));
    EXPECT_FALSE(rig.graph->isConnected(10, 0, 20, 1));

    // Removes the channel pairs (0, 0) and (1, 1) between the two plug-ins, and leaves the MIDI
    // cable into the same node alone.
    rig.graph->removeConnections(10, 0, 20, 0, 2);
    EXPECT_EQ(rig.graph->getConnections(), (std::vector<C>{C(6, midi, 20, midi)}));
}

TEST(FilterGraph, ConnectionRecordsCompareFieldByFieldWithUnsignedNodeIds)
{
    using C = FilterGraph::Connection;
    EXPECT_EQ(C(1, 2, 3, 4), C(1, 2, 3, 4));
    EXPECT_NE(C(1, 2, 3, 4), C(1, 2, 3, 5));
    // The source node outranks the source channel: 1 before 2 decides, although channel 9 is
    // greater than 0.
    EXPECT_LT(C(1, 9, 0, 0), C(2, 0, 0, 0));
    EXPECT_LT(C(1, 1, 9, 0), C(1, 2, 0, 0));
    // Channels compare as signed numbers, so -1 comes before 0.
    EXPECT_LT(C(1, -1, 0, 0), C(1, 0, 0, 0));
    // Node numbers compare as unsigned: read as signed, 0xffffffff would be -1 and would sort
    // before 1.
    EXPECT_LT(C(1, 0, 0, 0), C(0xffffffffu, 0, 0, 0));
}

TEST(FilterGraph, KeepsOneWindowPerNodeAndNoneForAProcessorWithoutEditor)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    FilterGraphRig rig;
    juce::Component page;
    StubSetup withEditor;
    withEditor.name = "Shown";
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    rig.graph->addNode(11, rig.stubs->install(named("Plain", "/plain.so")));
    rig.graph->rebuild();

    auto* first = rig.graph->getOrCreateWindow(rig.graph->getNode(10), &page, false, true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getName(), "Shown");
    EXPECT_EQ(first->getNodeId(), 10);
    // Asking again returns the window that is already open instead of making a second one.
    EXPECT_EQ(rig.graph->getOrCreateWindow(rig.graph->getNode(10), &page, false, true), first);
    EXPECT_EQ(rig.graph->getOrCreateWindow(rig.graph->getNode(10), &page, true, true), nullptr)
        << "no generic editor is offered";

    EXPECT_EQ(rig.graph->getOrCreateWindow(rig.graph->getNode(11), &page, false, true), nullptr);
    EXPECT_EQ(rig.graph->getOrCreateWindow(nullptr, &page, false, true), nullptr);
    // The refused requests, for a generic editor, for a plug-in without an editor and for a null
    // node, must not leave a window behind.
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 1);

    first->closeButtonPressed();
    EXPECT_EQ(rig.stubAt(10)->getActiveEditor(), nullptr);
}

TEST(FilterGraph, ClearingClosesEveryWindowAndEmptiesTheGraph)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    FilterGraphRig rig;
    juce::Component page;
    StubSetup withEditor;
    withEditor.withEditor = true;
    RecordingListener listener;
    rig.graph->addListener(&listener);
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    rig.graph->addNode(11, rig.stubs->install(named("B", "/b.so")));
    rig.graph->addConnections(10, 0, 11, 0, 2);
    rig.graph->showEditor(10, &page, true);

    rig.graph->clear();

    EXPECT_TRUE(rig.graph->getNodeIds().empty());
    EXPECT_TRUE(rig.graph->getConnections().empty());
    // The listener was there from the start and was never cleared, so the single entry also shows
    // that adding nodes and cables and opening an editor tell nothing; only the clearing does, and
    // once for the whole graph.
    EXPECT_EQ(listener.calls, std::vector<std::string>{"graphChanged"});
    EXPECT_EQ(juce::TopLevelWindow::getNumTopLevelWindows(), 0);
    rig.graph->removeListener(&listener);
}

TEST(FilterGraph, AnswersNodeQueries)
{
    FilterGraphRig rig;
    rig.graph->addNode(30, rig.stubs->install(named("C", "/c.so")));
    rig.graph->addNode(10, rig.stubs->install(named("A", "/a.so")));
    rig.addIO(2, IO::audioOutputNode);

    // Node numbers are listed in the order the nodes were added, not sorted.
    EXPECT_EQ(rig.graph->getNodeIds(), (std::vector<int>{30, 10, 2}));
    EXPECT_EQ(rig.graph->getNodeIdForProcessor(rig.stubAt(10)), 10);
    // Questions about something the graph does not hold get a neutral answer and no exception: -1
    // for a processor, null for an instance, 0 for a latency.
    EXPECT_EQ(rig.graph->getNodeIdForProcessor(nullptr), -1);
    EXPECT_EQ(rig.graph->getPluginInstance(99), nullptr);
    EXPECT_EQ(rig.graph->getEndToEndLatency(99), 0);

    const auto identifiers = rig.graph->getPluginIdentifiers();
    ASSERT_EQ(identifiers.size(), 3u);
    EXPECT_EQ(identifiers.at(10), graphtest::describe(named("A", "/a.so")).createIdentifierString());
    EXPECT_TRUE(identifiers.at(2).startsWith("graph-io-Audio Output-"));
}

TEST(FilterGraph, RendersAPlugInBetweenItsDoorsAndReportsEndToEndLatency)
{
    FilterGraphRig rig(nullptr, 2, 2);
    StubSetup slow;
    slow.gain = 2.0f;
    slow.latency = 4;
    rig.addIO(1, IO::audioInputNode);
    rig.addIO(2, IO::audioOutputNode);
    rig.graph->addNode(10, rig.stubs->install(slow));
    rig.graph->addConnections(1, 0, 10, 0, 2);
    rig.graph->addConnections(10, 0, 2, 0, 2);
    rig.graph->prepareToPlay(44100.0, 32);
    rig.graph->rebuild();

    EXPECT_EQ(rig.graph->getEndToEndLatency(10), 4);
    EXPECT_EQ(rig.graph->getLatencySamples(), 4);

    juce::AudioBuffer<float> block(2, 32);
    block.clear();
    // One impulse of 0.25 goes in on channel 1 at sample 0. With a gain of 2 and a latency of 4 it
    // must come out as 0.5 at sample 4, while channel 0 stays silent, which shows that the
    // channels do not mix.
    block.setSample(1, 0, 0.25f);
    juce::MidiBuffer events;
    rig.graph->processBlock(block, events);
    EXPECT_FLOAT_EQ(block.getSample(1, 4), 0.5f);
    EXPECT_FLOAT_EQ(block.getMagnitude(0, 0, 32), 0.0f);

    // The switch is followed by a rebuild before the latency is read again; the node then reports
    // 0 instead of 4.
    rig.graph->setDelayCompensation(false);
    rig.graph->rebuild();
    EXPECT_EQ(rig.graph->getEndToEndLatency(10), 0);
}

TEST(FilterGraph, RendersABlockWithoutAllocatingOrLocking)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "no allocation hooks in this build";

    FilterGraphRig rig(nullptr, 2, 32);
    StubSetup synth;
    synth.acceptsMidi = true;
    synth.producesMidi = true;
    rig.addIO(1, IO::audioInputNode);
    rig.addIO(2, IO::audioOutputNode);
    rig.addIO(6, IO::midiInputNode);
    rig.addIO(9, IO::midiOutputNode);
    rig.graph->addNode(10, rig.stubs->install(synth));
    rig.graph->addConnections(1, 0, 10, 0, 2);
    rig.graph->addConnections(10, 0, 2, 0, 2);
    rig.graph->addConnections(6, midi, 10, midi, 1);
    rig.graph->addConnections(10, midi, 9, midi, 1);
    rig.graph->prepareToPlay(44100.0, 256);
    rig.graph->rebuild();

    juce::AudioBuffer<float> block(32, 256);
    juce::MidiBuffer events;
    // Room for events is reserved beforehand, so the buffer has no need to grow while allocations
    // are counted.
    events.ensureSize(1024);
    // 256 is the length the graph was prepared for; 128 stands for a host that sends a shorter
    // block.
    for (int length : {256, 128})
    {
        block.clear();
        events.clear();
        events.addEvent(juce::MidiMessage::noteOn(1, 60, 0.5f), 0);
        // The view shares the block's samples and shows only the first ones. It is made before the
        // counter, so its own setup is not counted.
        juce::AudioBuffer<float> view(block.getArrayOfWritePointers(), 32, length);

        HeapCounter counter;
        rig.graph->processBlock(length == 256 ? block : view, events);
        EXPECT_EQ(counter.allocations(), 0) << length;
        EXPECT_EQ(counter.locks(), 0) << length;
        // The note must pass from node 6 through the plug-in to node 9. One event at the end shows
        // that the block was really rendered and not just skipped without allocating.
        EXPECT_EQ(events.getNumEvents(), 1) << length;
    }
}

TEST(FilterGraph, AccessorsFindThePlugInLivingAtTheirNodeNow)
{
    FilterGraphRig rig;
    const auto description = rig.stubs->install({});
    rig.graph->addNode(10, description);
    auto accessor = makeAudioPluginInstanceAccessor(*rig.graph, 10);
    EXPECT_EQ(accessor->get(), rig.stubAt(10));

    // The accessor was made for the earlier instance, so it has to look the node up at each call;
    // a remembered pointer would be stale here.
    rig.graph->createPluginFromDescription(10, description, {});
    EXPECT_EQ(accessor->get(), rig.stubAt(10));

    rig.graph->removeNode(10);
    // With the node gone there is no instance to refer to, and the accessor throws instead of
    // returning null.
    EXPECT_THROW(accessor->get(), std::bad_cast);
}

TEST(FilterGraph, PlugInStateTravelsAsMemoryBlockBase64Text)
{
    graphtest::StubInstance instance({});
    // An instance with no state gives empty text, not an encoded length of zero.
    EXPECT_EQ(getPluginStateText(instance), "");

    // Empty text is still handed on, as a state of zero bytes: the instance sees one call and is
    // not left out.
    setPluginStateText(instance, "");
    EXPECT_EQ(instance.stateCalls, 1);
    EXPECT_EQ(instance.state.getSize(), 0u);

    // The length is given because the first byte is zero and would end a C string. Zero and high
    // bytes show that the state is treated as binary data.
    const juce::MemoryBlock bytes("\x00\x01\xfe\xff state", 10);
    instance.state = bytes;
    const auto text = getPluginStateText(instance);
    EXPECT_EQ(text, bytes.toBase64Encoding());
    // JUCE's own form of Base64 starts with the number of bytes and a dot, so it is not
    // interchangeable with standard Base64; ten bytes give "10.".
    EXPECT_TRUE(text.startsWith("10."));

    graphtest::StubInstance other({});
    setPluginStateText(other, text);
    EXPECT_EQ(other.state, bytes);
}

TEST(FilterGraph, KnowsWhichPlugInFormatsAreRegistered)
{
    FilterGraphRig rig;
    EXPECT_TRUE(hasPluginFormat(rig.formats, "graph-io"));
    EXPECT_TRUE(hasPluginFormat(rig.formats, "Stub"));
    EXPECT_FALSE(hasPluginFormat(rig.formats, "VST"));
    EXPECT_FALSE(isPluginDpiAwarenessSupported());
}

TEST(FilterGraph, AnotherThreadHoldingTheAccessFlagMeetsOnlyLiveInstancesWhileNodesAreReplaced)
{
    FilterGraphRig rig;
    StubSetup slow;
    slow.latency = 3;
    const auto description = rig.stubs->install(slow);
    rig.addIO(1, IO::audioInputNode);
    rig.graph->addNode(10, description);
    rig.graph->prepareToPlay(44100.0, 64);

    std::atomic<bool> stop{false};
    std::atomic<int> visits{0};
    std::thread reader(
        [&]
        {
            while (!stop.load())
            {
                auto& flag = rig.graph->getAccessFlag();
                // The reader never waits for the flag: when the graph holds it, it goes round
                // again and checks whether to stop. Everything it does with the instance lies
                // between entering and leaving.
                if (!flag.tryEnter())
                    continue;
                // The node can be missing for a while, because the loop below also clears the
                // whole graph.
                if (auto* instance = rig.graph->getPluginInstance(10))
                {
                    // Reads the instance's own data, as an automation write would.
                    if (instance->getName() == "Stub" && instance->getTotalNumOutputChannels() == 2)
                        visits += rig.graph->getEndToEndLatency(10) >= 0 ? 1 : 0;
                }
                flag.exit();
            }
        });

    // Waits for one finished visit, for about a second at least, so that the replacing does not
    // run through before the reader has begun.
    for (int wait = 0; wait < 1000 && visits.load() == 0; ++wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (visits.load() == 0)
    {
        // The thread has to be joined before the failure returns from the test: destroying a
        // running std::thread ends the process.
        stop = true;
        reader.join();
        FAIL() << "the reader never started";
    }

    // Each round replaces the instance and rebuilds, and rounds 0, 50, 100 and so on up to 250
    // also empty the graph, so the next one creates the node anew. Nothing is compared afterwards;
    // a reader that met a dead instance would show up as a crash or in a memory or thread checker.
    for (int i = 0; i < 300; ++i)
    {
        rig.graph->createPluginFromDescription(10, description, {});
        rig.graph->addConnections(1, 0, 10, 0, 2);
        rig.graph->rebuild();
        if (i % 50 == 0)
            rig.graph->clear();
    }
    stop = true;
    reader.join();
}

TEST(FilterGraph, ClosingAllWindowsRunsNoMessageLoop)
{
    GRAPHTEST_REQUIRE_DISPLAY();
    FilterGraphRig rig;
    StubSetup withEditor;
    withEditor.withEditor = true;
    rig.graph->addNode(10, rig.stubs->install(withEditor));
    auto* window = rig.graph->getOrCreateWindow(rig.graph->getNode(10), nullptr, false, true);
    ASSERT_NE(window, nullptr);

    // A posted message is delivered only when a message loop runs, so the flag tells whether
    // closing the windows ran one.
    bool delivered = false;
    juce::MessageManager::callAsync([&delivered] { delivered = true; });
    rig.graph->closeAllWindows();
    EXPECT_FALSE(delivered) << "a message was delivered while closing";

    // The posted message refers to a local variable, so it is delivered here, before that variable
    // goes out of scope.
    rig.loop.runUntil([&] { return delivered; }, 1000);
}

TEST(FilterGraph, GivesANodeStateWhileItsRenderSequenceLeavesItOut)
{
    FilterGraphRig rig;
    rig.graph->addNode(10, rig.stubs->install({}));
    // Preparing gives the graph a render sequence that the node can be left out of while it takes
    // its state.
    rig.graph->prepareToPlay(44100.0, 64);
    const juce::MemoryBlock bytes("state", 5);

    rig.graph->setNodeState(10, bytes.toBase64Encoding());
    // There is no node 99; the call must pass without effect.
    rig.graph->setNodeState(99, bytes.toBase64Encoding());

    EXPECT_EQ(rig.stubAt(10)->state, bytes);
    // Leaving the node out is only for the time of the call; afterwards it has to be back in the
    // rendering.
    EXPECT_FALSE(rig.graph->getNode(10)->isHeldOut());
}

} // namespace
