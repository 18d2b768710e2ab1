/*
 * Tests how tracks shape the audio graph: the nodes they place, the connections they want for
 * their plug-ins, sends and output channel, and how the mixer applies them. Other tests follow
 * MIDI from a track's sink through its bus node, mute and solo across threads, and the handing out
 * of node ids. A track places its nodes at once, but its connections reach the graph only through
 * a rewire, called directly or awaited with settle(). Track nodes are found by their offset from
 * the base id, and node 5 is the master throughout.
 */
#include "../graph/GraphTestSupport.h"
#include "MixerTestSupport.h"

#include "core/document/DocumentSections.h"
#include "hosting/mixer/UniqueIds.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "hosting/mixer/nodes/TrackMidiInputNode.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <atomic>
#include <thread>

namespace trackgraphtest
{

using namespace mixertest;
using Connection = FilterGraph::Connection;
using mixer::MidiEndpoint;
using mixer::Track;

// Stands in the channel field at both ends of a connection that carries MIDI instead of audio.
constexpr int midi = MivoAudioProcessorGraph::midiChannelIndex;

// Braced initialisation refuses a narrowing int, hence the casts to the graph's unsigned ids.
Connection link(int src, int srcChannel, int dst, int dstChannel)
{
    return {static_cast<std::uint32_t>(src), srcChannel, static_cast<std::uint32_t>(dst), dstChannel};
}

// The offsets are: 0 audio input, 1 MIDI bus, 2 panner, 3 volume, 4 mute/solo, 5 meter, 6 track
// output, 7 MIDI device input. Bases must lie at least eight apart, and ids for plug-ins and sends
// outside these blocks.
Track::FixedNodeIds idsFrom(int base)
{
    return {base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7};
}

/** A mixer whose graph also makes stub plug-ins, which the known list offers once installed. */
struct StubbedMixer : MixerHarness
{
    // The format manager takes ownership of the stub format.
    StubbedMixer() { formats.addFormat(stubs); }

    juce::PluginDescription install(const graphtest::StubSetup& setup, bool known = true)
    {
        auto description = stubs->install(setup);
        if (known)
            this->known.addType(description);
        return description;
    }

    // Each track gets a fresh random id and goes to the end of the mixer, so a track's index
    // follows the order of creation.
    Track* track(int base, const juce::String& name = "Track")
    {
        return mixer.createTrack(name, juce::Colours::red, boost::uuids::random_generator()(), idsFrom(base),
                                 -1);
    }

    graphtest::StubFormat* stubs = new graphtest::StubFormat();
};

// An instrument without audio inputs, whose bus layout is fixed.
graphtest::StubSetup synth(const juce::String& name = "Synth")
{
    graphtest::StubSetup setup;
    setup.name = name;
    setup.file = "/stubs/" + name + ".so";
    setup.instrument = true;
    setup.inputs = 0;
    setup.flexibleBuses = false;
    setup.acceptsMidi = true;
    return setup;
}

graphtest::StubSetup effect(const juce::String& name, bool acceptsMidi = false, bool producesMidi = false)
{
    graphtest::StubSetup setup;
    setup.name = name;
    setup.file = "/stubs/" + name + ".so";
    setup.acceptsMidi = acceptsMidi;
    setup.producesMidi = producesMidi;
    return setup;
}

// Extra connections do not make this fail, so a link that must be absent needs its own check with
// count().
bool holdsAll(const std::set<Connection>& held, std::initializer_list<Connection> wanted)
{
    return std::all_of(wanted.begin(), wanted.end(), [&](const Connection& c) { return held.count(c) != 0; });
}

TEST(TrackOnTheGraph, aNewTrackPlacesItsEightNodesAndWantsTheFixedChainToTheMaster)
{
    StubbedMixer h;
    auto* track = h.track(100);

    for (int id = 100; id <= 107; ++id)
        EXPECT_TRUE(h.graph.hasNode(id)) << id;
    EXPECT_EQ(h.graph.getPluginInstance(101)->getName(), "MIDI Bus");
    EXPECT_EQ(h.graph.getPluginInstance(102)->getName(), "Pan");
    EXPECT_EQ(h.graph.getPluginInstance(104)->getName(), "Mute/Solo");
    EXPECT_EQ(h.graph.getPluginInstance(106)->getName(), "Track Output");
    EXPECT_EQ(h.graph.getPluginInstance(107)->getName(), "MIDI Device Input");

    // Audio runs from input to panner to volume, then splits: one branch goes to the meter, the
    // other through mute/solo to the track output and the master. The meter thus taps the signal
    // before mute/solo. The set is compared for equality, so a link too many fails as well.
    const std::set<Connection> expected{link(100, 0, 102, 0),      link(100, 1, 102, 1), link(102, 0, 103, 0),
                                        link(102, 1, 103, 1),      link(103, 0, 105, 0), link(103, 1, 105, 1),
                                        link(103, 0, 104, 0),      link(103, 1, 104, 1), link(104, 0, 106, 0),
                                        link(104, 1, 106, 1),      link(106, 0, 5, 0),   link(106, 1, 5, 1),
                                        link(101, midi, 106, midi)};
    EXPECT_EQ(track->getConnections(), expected);

    // Until now the track has only stated what it wants; this puts the connections on the graph.
    h.mixer.rewire();
    for (const auto& c : expected)
        EXPECT_TRUE(h.graph.isConnected(static_cast<int>(c.sourceNodeId), c.sourceChannel,
                                        static_cast<int>(c.destNodeId), c.destChannel))
            << c.sourceNodeId << "->" << c.destNodeId;
    // Bus 0 of the master is in use: it feeds the device, the recorder and the meter.
    EXPECT_TRUE(h.graph.isConnected(5, 0, 2, 0));
    EXPECT_TRUE(h.graph.isConnected(5, 1, 8, 1));
    EXPECT_TRUE(h.graph.isConnected(5, 0, 7, 0));

    h.mixer.removeTrack(0);
    for (int id = 100; id <= 107; ++id)
        EXPECT_FALSE(h.graph.hasNode(id)) << id;
}

TEST(TrackOnTheGraph, theChainRulesForBypassSynthesisersAndMidiBetweenPlugins)
{
    StubbedMixer h;

    {
        SCOPED_TRACE("a bypassed plug-in that accepts MIDI keeps its MIDI but leaves the audio path");
        auto* track = h.track(100);
        track->insertPlugin(-1, 150, h.install(effect("Arp", true)));
        track->setPluginBypass(150, true);

        // Audio passes straight from the input to the panner as if the plug-in were not there,
        // while both MIDI sources still reach it.
        const auto held = track->getConnections();
        EXPECT_TRUE(holdsAll(held, {link(6, midi, 150, midi), link(101, midi, 150, midi),
                                    link(100, 0, 102, 0), link(100, 1, 102, 1)}));
        EXPECT_EQ(held.count(link(100, 0, 150, 0)), 0u);
        EXPECT_EQ(held.count(link(150, 0, 102, 0)), 0u);
    }

    {
        SCOPED_TRACE("a synthesiser first in the chain becomes the panner's source");
        auto* track = h.track(200);
        track->insertPlugin(-1, 250, h.install(synth()));
        // The set holds what the track wants, not what the graph could connect: the input links
        // are listed although this stub has no audio inputs.
        const auto held = track->getConnections();
        EXPECT_TRUE(
            holdsAll(held, {link(200, 0, 250, 0), link(200, 1, 250, 1), link(250, 0, 202, 0),
                            link(250, 1, 202, 1), link(6, midi, 250, midi), link(201, midi, 250, midi)}));
        EXPECT_EQ(held.count(link(200, 0, 202, 0)), 0u);
    }

    {
        SCOPED_TRACE("MIDI from a producing plug-in to the next and on to the track output");
        auto* track = h.track(300);
        track->insertPlugin(-1, 350, h.install(effect("Sequencer", true, true)));
        track->insertPlugin(-1, 351, h.install(effect("Filter", true)));
        const auto held = track->getConnections();
        EXPECT_TRUE(holdsAll(held, {link(350, midi, 351, midi), link(350, midi, 306, midi),
                                    link(300, 0, 350, 0), link(350, 0, 351, 0), link(351, 1, 302, 1)}));
        // Once a plug-in produces MIDI, it takes the place of the track's MIDI bus as the source
        // for the output. Filter produces none, so Sequencer remains that source.
        EXPECT_EQ(held.count(link(301, midi, 306, midi)), 0u);

        // Without MIDI from the preceding plug-in the second one only hears the inputs.
        track->setPluginAcceptsMidiFromPrecedingPlugin(351, false);
        EXPECT_EQ(track->getConnections().count(link(350, midi, 351, midi)), 0u);
    }
}

TEST(TrackOnTheGraph, aNodesChainPositionFollowsTheSignalFromInputsThroughPluginsToVolume)
{
    StubbedMixer h;
    auto* track = h.track(100);
    track->insertPlugin(-1, 150, h.install(effect("Delay")));
    // Index 0 inserts at the front and -1 appends, which is why 151 comes before 150.
    track->insertPlugin(0, 151, h.install(effect("Filter")));
    track->insertPlugin(-1, 152, h.install(synth()));

    struct Case
    {
        int nodeId, position;
    };
    // Chain: Filter (151), Delay (150), Synth (152); the meter (105) and nodes of no track sort as 0.
    for (auto c : {Case{100, -2}, Case{101, -1}, Case{107, -1}, Case{151, 0}, Case{150, 1}, Case{152, 2},
                   Case{106, 3}, Case{102, 4}, Case{104, 5}, Case{103, 6}, Case{105, 0}, Case{5, 0},
                   Case{999, 0}})
        EXPECT_EQ(h.mixer.getNodeChainPosition(c.nodeId), c.position) << c.nodeId;

    track->removePlugin(151);
    EXPECT_EQ(h.mixer.getNodeChainPosition(150), 0);
    EXPECT_EQ(h.mixer.getNodeChainPosition(103), 5) << "the output side moves up with the chain";
}

TEST(TrackOnTheGraph, aSendMovesFromThePannerToMuteSoloInOneRewire)
{
    StubbedMixer h;
    auto* source = h.track(100, "Lead");
    h.track(200, "Reverb");
    source->addSend(150);
    source->setSendDestination(150, 200);
    // A pre-fader send is fed by the panner (102), a post-fader one by mute/solo (104). In both
    // modes the send node itself feeds the destination's input node, 200.
    source->setSendMode(150, Track::Send::preFader);
    h.settle();

    EXPECT_TRUE(h.graph.isConnected(102, 0, 150, 0));
    EXPECT_TRUE(h.graph.isConnected(150, 1, 200, 1));

    // Taken after settling, so only the change of mode is counted. Setting the same mode twice
    // must still lead to a single rebuild.
    const int rebuilds = h.graphChanges.count;
    source->setSendMode(150, Track::Send::postFader);
    source->setSendMode(150, Track::Send::postFader);
    h.settle();

    EXPECT_EQ(h.graphChanges.count, rebuilds + 1);
    EXPECT_FALSE(h.graph.isConnected(102, 0, 150, 0));
    EXPECT_TRUE(h.graph.isConnected(104, 0, 150, 0));
    EXPECT_TRUE(h.graph.isConnected(104, 1, 150, 1));
}

TEST(TrackOnTheGraph, aTrackOnMasterChannelTwoEnablesOnlyBusOneWithoutTheMeter)
{
    StubbedMixer h;
    auto* track = h.track(100);
    // Output channels pair up into stereo buses, so channel 2 is the first channel of bus 1.
    track->setAudioOutputChannel(2);
    h.mixer.rewire();

    auto* master = h.graph.getPluginInstance(5);
    EXPECT_FALSE(master->getBus(false, 0)->isEnabled());
    EXPECT_TRUE(master->getBus(false, 1)->isEnabled());
    EXPECT_FALSE(master->getBus(false, 2)->isEnabled());

    // The disabled bus 0 takes up no channels in the process buffer, so bus 1 starts there at 0
    // and not at 2. The master's input, the device and the recorder do not shift with it: the
    // device still gets channels 2 and 3, the recorder 0 and 1.
    const int c0 = master->getBus(false, 1)->getChannelIndexInProcessBlockBuffer(0);
    EXPECT_TRUE(h.graph.isConnected(106, 0, 5, 2));
    EXPECT_TRUE(h.graph.isConnected(5, c0, 2, 2));
    EXPECT_TRUE(h.graph.isConnected(5, c0 + 1, 2, 3));
    EXPECT_TRUE(h.graph.isConnected(5, c0, 8, 0));
    EXPECT_TRUE(h.graph.isConnected(5, c0 + 1, 8, 1));
    for (const auto& c : h.graph.getConnections())
        EXPECT_NE(c.destNodeId, 7u) << "the meter shows bus 0 only";
}

TEST(TrackOnTheGraph, aResetAfterARefusedLoadLeavesTheDefaultMixerWiredAndAnnounced)
{
    StubbedMixer h;
    h.install(synth());
    h.mixer.createDefaultNodes();
    h.mixer.rewire();
    // The reference state: a mixer with its default nodes, wired, and no tracks.
    const auto defaultNodes = h.graph.getNodeIds();
    const auto defaultConnections = h.graph.getConnections();

    DocumentSections sections;
    sections.add("Mixer", h.mixer);
    // Both tracks claim the node ids from 100 on, though their own ids differ.
    auto document = parse("<Program><Mixer>" +
                          trackXml("11111111-2222-3333-4444-555555555555", 100,
                                   "<Node><Id>150</Id><PluginId>" +
                                       graphtest::describe(synth()).createIdentifierString() +
                                       "</PluginId></Node><Send><Id>160</Id></Send>") +
                          trackXml("11111111-2222-3333-4444-666666666666", 100) + "</Mixer></Program>");
    ASSERT_FALSE(sections.load(*document));
    // The refused load has already placed the first track's plug-in, so the reset has real
    // leftovers to clear.
    EXPECT_TRUE(h.graph.hasNode(150));

    // Created after the load, so it counts only what the reset announces.
    BroadcastCounter announced(h.mixer);
    sections.setToDefault();

    EXPECT_EQ(h.mixer.getNumTracks(), 0);
    EXPECT_EQ(h.graph.getNodeIds(), defaultNodes);
    EXPECT_EQ(h.graph.getConnections(), defaultConnections);
    EXPECT_GE(announced.count, 1);
}

TEST(TrackOnTheGraph, theBusSinkDeliversPatchMidiToItsNodeAndDropsItOnceTheTrackIsGone)
{
    StubbedMixer h;
    auto* track = h.track(100, "Keys");
    // Sinks are registered under the track's id, which stays the same when the track is renamed.
    auto sink = h.sinks.find(track->getIdString());
    ASSERT_EQ(sink, track->getBusSink());
    EXPECT_EQ(sink->getName(), "Keys");

    juce::MidiBuffer events;
    events.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8)100), 7);
    sink->send(events, 44100.0, 0);
    auto* bus = dynamic_cast<mixer::nodes::TrackMidiInputNode*>(h.graph.getPluginInstance(101));
    ASSERT_NE(bus, nullptr);
    // No block has been processed yet, so the event is still waiting in the node, at its sample
    // position.
    EXPECT_EQ(bus->getPending().getNumEvents(), 1);
    EXPECT_EQ(bus->getPending().getFirstEventTime(), 7);

    track->setName("Pads");
    EXPECT_EQ(sink->getName(), "Pads");

    // Read beforehand, since the track must not be used after its removal.
    const auto name = track->getIdString();
    h.mixer.removeTrack(0);
    EXPECT_FALSE(h.sinks.contains(name));
    sink->send(events, 44100.0, 0); // the node is gone: dropped, no crash
}

TEST(TrackOnTheGraph, aRenderToATrackUpToItsReserveAllocatesNothingAndPastItEveryEventArrivesInOrder)
{
    using Bus = mixer::nodes::TrackMidiInputNode;
    StubbedMixer h;
    auto* track = h.track(100, "Keys");
    auto sink = track->getBusSink();
    auto* bus = dynamic_cast<Bus*>(h.graph.getPluginInstance(101));
    ASSERT_NE(bus, nullptr);
    juce::AudioBuffer<float> audio(2, 512);
    juce::MidiBuffer rendered;
    // Room for more than the largest run is set aside here, so that growth of the test's own
    // output buffer does not blur the count.
    rendered.ensureSize(4 * Bus::reservedBytes);

    // One event; exactly what the track holds; twice that, which grows its buffers.
    for (const int events : {1, Bus::maxEvents, 2 * Bus::maxEvents})
    {
        SCOPED_TRACE(testing::Message() << events << " events");
        std::int64_t allocations = 0;
        {
            // Counts only within this scope; the trace message above and the checks below allocate
            // memory themselves.
            HeapCounter counter;
            // Numbered by pitch-bend value, at times that never go back.
            for (int i = 0; i < events; ++i)
                sink->sendPitchBend(i, 1, i * 512 / events);
            // Passes on what the sink has gathered; processBlock then renders it into the buffer.
            h.sinks.flushAll(44100.0, 0);
            rendered.clear();
            bus->processBlock(audio, rendered);
            allocations = counter.allocations();
        }
        // The run past the reserve may allocate; it only has to deliver its events.
        if (HeapCounter::isAvailable() && events <= Bus::maxEvents)
        {
            EXPECT_EQ(allocations, 0);
        }

        ASSERT_EQ(rendered.getNumEvents(), events);
        int i = 0, wrong = 0;
        for (const auto event : rendered)
        {
            const auto message = event.getMessage();
            // The condition covers the whole && expression, so an event with a wrong number or a
            // wrong time adds 1. Tallying gives one failure instead of one for each event.
            wrong += message.getPitchWheelValue() == i && event.samplePosition == i * 512 / events ? 0 : 1;
            ++i;
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST(TrackOnTheGraph, theWholeGraphCarriesATracksFullReserveWithoutAllocating)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    using Bus = mixer::nodes::TrackMidiInputNode;
    StubbedMixer h;
    auto sink = h.track(100, "Keys")->getBusSink();
    // Through the bus node and the buffers that carry its events on.
    h.graph.prepareToPlay(44100.0, 512);
    h.graph.rebuild();
    juce::AudioBuffer<float> out(32, 512);
    juce::MidiBuffer events;
    events.ensureSize(Bus::reservedBytes);
    // One block runs before counting starts, so whatever the first pass allocates stays out of the
    // tally.
    h.graph.processBlock(out, events);
    std::int64_t allocations = 0;
    {
        HeapCounter counter;
        for (int block = 0; block < 4; ++block)
        {
            // Each pass sends two events, a note on and a note off, so half of maxEvents uses up
            // the reserve. The remainders keep notes within 0 to 127 and times within the block.
            for (int i = 0; i < Bus::maxEvents / 2; ++i)
            {
                sink->sendNoteOn(i % 128, 100, 1, i % 512);
                sink->sendNoteOff(i % 128, 0, 1, i % 512);
            }
            h.sinks.flushAll(44100.0, 0);
            // Clearing a MidiBuffer keeps its storage, so filling it again within that size needs
            // no allocation.
            events.clear();
            h.graph.processBlock(out, events);
        }
        allocations = counter.allocations();
    }
    EXPECT_EQ(allocations, 0);
    h.graph.releaseResources();
}

TEST(MuteSoloGroup, soloAndMuteDecideWhoIsHeardOnBothThreads)
{
    StubbedMixer h;
    std::vector<juce::AudioProcessor*> nodes;
    for (int i = 0; i < 3; ++i)
        nodes.push_back(h.track(100 + 10 * i)->getMuteSoloNode());
    auto& group = h.mixer.getMuteSoloGroup();

    // The lists hold track indices; heard has one entry for each of the three tracks.
    struct Case
    {
        const char* name;
        std::vector<int> muted, soloed;
        std::vector<bool> heard;
    };
    // A track is heard if it is not muted and either no track is soloed or it is soloed itself. In
    // the last case track 0 is muted, track 1 is soloed and heard, and track 2 is silenced by the
    // solos.
    const Case cases[] = {
        {"no solo: every unmuted track", {1}, {}, {true, false, true}},
        {"one solo silences the others", {}, {0}, {true, false, false}},
        {"two solos are both heard", {}, {0, 2}, {true, false, true}},
        {"muted and soloed is silent and still silences the rest", {0}, {0}, {false, false, false}},
        {"muted and soloed beside another solo", {0}, {0, 1}, {false, true, false}},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Both switches are set on each node, so nothing carries over from the case before.
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            auto* node = dynamic_cast<mixer::nodes::MuteSoloNode*>(nodes[i]);
            const auto has = [&](const std::vector<int>& list)
            { return std::find(list.begin(), list.end(), static_cast<int>(i)) != list.end(); };
            node->setParameterValue(mixer::nodes::MuteSoloNode::muteIndex, has(c.muted) ? 1.0f : 0.0f);
            node->setParameterValue(mixer::nodes::MuteSoloNode::soloIndex, has(c.soloed) ? 1.0f : 0.0f);
        }
        for (size_t i = 0; i < nodes.size(); ++i)
        {
            // The second argument picks the thread the question is asked for; both answers must
            // agree.
            EXPECT_EQ(group.isAudible(*nodes[i], true), c.heard[i]) << i;
            EXPECT_EQ(group.isAudible(*nodes[i], false), c.heard[i]) << i;
        }
    }

    // A removed track no longer silences anyone.
    for (int index : {mixer::nodes::MuteSoloNode::muteIndex, mixer::nodes::MuteSoloNode::soloIndex})
        dynamic_cast<mixer::nodes::MuteSoloNode*>(nodes[0])->setParameterValue(index, 0.0f);
    // The last case left tracks 0 and 1 soloed. With track 0 cleared, only track 1's solo silences
    // track 2, and removing that track must lift it.
    EXPECT_FALSE(group.isAudible(*nodes[2], true));
    h.mixer.removeTrack(1);
    EXPECT_TRUE(group.isAudible(*nodes[2], true));
}

TEST(MuteSoloGroup, readersOnSeveralThreadsMeetOnlyWholeSnapshotsWhileTracksComeAndGo)
{
    StubbedMixer h;
    // Soloed and never muted, this track is audible whatever the others do. A reader that gets
    // false has therefore met a half-updated state.
    auto* first = h.track(100);
    auto* soloed = dynamic_cast<mixer::nodes::MuteSoloNode*>(first->getMuteSoloNode());
    soloed->setParameterValue(mixer::nodes::MuteSoloNode::soloIndex, 1.0f);
    auto& group = h.mixer.getMuteSoloGroup();

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back(
            [&]
            {
                while (!stop.load())
                    if (!group.isAudible(*soloed, true))
                        ++wrong;
            });

    for (int i = 0; i < 40; ++i)
    {
        h.track(200 + 10 * i);
        // Index 1 is the oldest of the added tracks; index 0, whose node the readers use, is never
        // removed. Every second pass removes one, so the group both shrinks and grows while they
        // read.
        if (i % 2 == 1)
            h.mixer.removeTrack(1);
    }
    // Must precede the joins, as the readers loop until they see it. The tally is read only once
    // they have all ended.
    stop = true;
    for (auto& reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(UniqueIds, handsOutTheSmallestIdsNoTrackOwns)
{
    StubbedMixer h;
    h.track(100);
    // The search starts at 100, but the track owns 100 to 107, so 108 is the first free id. Each
    // call goes on from the last id given.
    mixer::UniqueIds ids(h.mixer, 100);
    EXPECT_EQ(ids.next(), 108);
    EXPECT_EQ(ids.next(), 109);
    EXPECT_EQ(ids.next(2), (std::vector<int>{110, 111}));

    // Starting inside the track's block also leads to 108. The ids handed out above are free to
    // this object, because no track owns them.
    mixer::UniqueIds fresh(h.mixer, 104);
    EXPECT_EQ(fresh.next(), 108);
}

} // namespace trackgraphtest
