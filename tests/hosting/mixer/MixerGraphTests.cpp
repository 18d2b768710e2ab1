/*
 * Checks the mixer on a real plug-in graph: the nodes it creates for itself, the connections it
 * makes, and the sound that reaches the device outputs. Tests build a WrappedMixerHarness, which
 * sets the wrapper type before the mixer is constructed, then drive the mixer and read the result
 * back from the graph. A rewire is either run directly with rewire, or requested with
 * triggerRewire and carried out when settle runs the message loop.
 */
#include "MixerTestSupport.h"

#include "hosting/mixer/nodes/CvOutNode.h"
#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"
#include "hosting/mixer/nodes/MasterVolumeNode.h"
#include "hosting/mixer/nodes/Metronome.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace
{

using namespace mixertest;
using Connection = FilterGraph::Connection;

constexpr int vst = 1;
constexpr int standalone = 7;

bool holds(FilterGraph& graph, int src, int srcChannel, int dst, int dstChannel)
{
    return graph.isConnected(src, srcChannel, dst, dstChannel);
}

TEST(MixerOnTheGraph, theDefaultNodesAreAddedOnceWithTheMetronomeOnlyInTheStandaloneProgram)
{
    const std::map<int, juce::String> common{{4, "cv-CvOut-0-3e701bb"},
                                             {5, "mixer-nodes-Master-0-88f21682"},
                                             {7, "mixer-nodes-Level Meter-0-74695fad"},
                                             {8, "mixer-nodes-Stream to File-0-de5b57a1"}};
    for (int wrapper : {vst, standalone})
    {
        SCOPED_TRACE(wrapper);
        WrappedMixerHarness h(wrapper);
        EXPECT_TRUE(h.graph.getNodeIds().empty());
        EXPECT_EQ(h.mixer.getCvOutNode(), nullptr);

        h.mixer.createDefaultNodes();
        const auto first = h.graph.getPluginIdentifiers();
        auto* master = h.graph.getPluginInstance(5);
        h.mixer.createDefaultNodes();

        EXPECT_EQ(h.graph.getPluginIdentifiers(), first);
        // Equal identifiers would also be seen if node 5 had been replaced by a new instance of
        // the same kind, so the pointer is compared as well.
        EXPECT_EQ(h.graph.getPluginInstance(5), master);

        std::vector<int> expectedIds{1, 2, 4, 5, 6, 7, 8, 9};
        if (wrapper == standalone)
            expectedIds.push_back(3);
        std::sort(expectedIds.begin(), expectedIds.end());
        auto ids = h.graph.getNodeIds();
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(ids, expectedIds);

        for (auto& [id, identifier] : common)
            EXPECT_EQ(first.at(id), identifier) << id;
        for (int io : {1, 2, 6, 9})
            EXPECT_TRUE(first.at(io).startsWith("graph-io-")) << io;
        if (wrapper == standalone)
        {
            EXPECT_EQ(first.at(3), "mixer-nodes-Metronome-0-55974792");
        }

        EXPECT_EQ(static_cast<juce::AudioProcessor*>(h.mixer.getCvOutNode()), h.graph.getPluginInstance(4));
        EXPECT_EQ(static_cast<juce::AudioProcessor*>(h.mixer.getMasterVolumeNode()), master);
        EXPECT_EQ(static_cast<juce::AudioProcessor*>(h.mixer.getMasterMeterNode()),
                  h.graph.getPluginInstance(7));
    }
}

TEST(MixerOnTheGraph, theRewireWiresTheMetronomeAndTheCvChannelsInUseAndNothingElse)
{
    WrappedMixerHarness h(standalone);
    h.mixer.createDefaultNodes();
    auto* cv = h.mixer.getCvOutNode();
    cv->getCv().addUser(5);
    // The mixer has no use for this MIDI connection from node 6 to node 9, so the rewire has to
    // drop it; it is absent from the expected list below.
    h.graph.addConnections(6, MivoAudioProcessorGraph::midiChannelIndex, 9,
                           MivoAudioProcessorGraph::midiChannelIndex, 1);

    h.mixer.rewire();

    // The metronome's channel 0 goes to device channels 0 and 1. The CV node has a single enabled
    // bus, so device channel 5 is fed from its channel 0, which is what getMappedChannel(5)
    // returns.
    const std::vector<Connection> expected{{3, 0, 2, 0}, {3, 0, 2, 1}, {4, 0, 2, 5}};
    EXPECT_EQ(h.graph.getConnections(), expected);
    EXPECT_TRUE(cv->getBus(false, 5)->isEnabled());
    EXPECT_EQ(cv->getTotalNumOutputChannels(), 1);
    EXPECT_EQ(cv->getMappedChannel(5), 0);

    // No track feeds the master yet: every master pair stays off, and so does its meter.
    auto* master = h.mixer.getMasterVolumeNode();
    EXPECT_EQ(master->getTotalNumOutputChannels(), 0);

    cv->getCv().removeUser(5);
    h.mixer.rewire();
    EXPECT_FALSE(cv->getBus(false, 5)->isEnabled());
    EXPECT_FALSE(holds(h.graph, 4, 0, 2, 5));
}

TEST(MixerOnTheGraph, thePlugInHasNoMetronomeToWire)
{
    WrappedMixerHarness h(vst);
    h.mixer.createDefaultNodes();
    h.mixer.rewire();
    EXPECT_TRUE(h.graph.getConnections().empty());
}

TEST(MixerOnTheGraph, aBurstOfRewireRequestsRebuildsTheGraphOnce)
{
    WrappedMixerHarness h(standalone);
    h.mixer.createDefaultNodes();
    for (int i = 0; i < 5; ++i)
        h.mixer.triggerRewire();
    // Zeroed after the nodes are made and the requests are queued, so that only rebuilds done in
    // the message loop are counted.
    h.graphChanges.count = 0;

    h.settle();
    EXPECT_EQ(h.graphChanges.count, 1);
    EXPECT_TRUE(holds(h.graph, 3, 0, 2, 0));
}

TEST(MixerOnTheGraph, theMasterStateIsTheMasterNodesOwnAndClearingResetsIt)
{
    WrappedMixerHarness saving(vst);
    // The master node is used without a createDefaultNodes call, so the getter itself has to
    // provide it.
    saving.mixer.getMasterVolumeNode()->setParameterValue(0, 0.25f);
    juce::XmlElement section("Mixer");
    ASSERT_TRUE(saving.mixer.save(section));

    WrappedMixerHarness loading(vst);
    ASSERT_TRUE(loading.mixer.load(section));
    auto* master = loading.mixer.getMasterVolumeNode();
    EXPECT_EQ(master->getParameterValue(0), 0.25f);

    // clear keeps the node and sets its parameter back, so the pointer taken before it stays
    // valid.
    loading.mixer.clear();
    EXPECT_EQ(master->getParameterValue(0), 0.8f);
}

TEST(MixerOnTheGraph, aTrackCannotTakeTheIdOfANodeAlreadyInTheGraph)
{
    WrappedMixerHarness h(vst);
    h.graph.addNode(150, *InternalPluginFormat().getDescription(0));
    // Base 148 makes the track claim nodes 148 to 154, which include 150; base 160 claims 160 to
    // 166 and fits.
    EXPECT_FALSE(h.mixer.loadTrack(*parse(trackXml("11111111-2222-3333-4444-555555555555", 148)), -1));
    EXPECT_TRUE(h.graph.hasNode(150));
    EXPECT_TRUE(h.mixer.loadTrack(*parse(trackXml("11111111-2222-3333-4444-555555555555", 160)), -1));

    // A section load keeps no node that neither the mixer nor a track owns.
    EXPECT_TRUE(
        h.mixer.load(*parse("<Mixer>" + trackXml("11111111-2222-3333-4444-666666666666", 148) + "</Mixer>")));
    // The track loaded from base 160 is still at index 0, because load adds to the tracks already
    // there; the new one follows it and now owns node 150.
    EXPECT_EQ(h.mixer.findTrackOwningNode(150), h.mixer.getTrack(1));
}

TEST(MixerOnTheGraph, theClickAndTheCvLevelsReachTheDeviceOutputs)
{
    struct Head : juce::AudioPlayHead
    {
        // The position is not advanced between blocks, so each render starts on beat 0 with the
        // transport running.
        juce::Optional<PositionInfo> getPosition() const override { return info; }
        PositionInfo info;
    };

    // A CV channel taken into use before the graph is prepared, or while it plays.
    for (bool whilePlaying : {false, true})
    {
        SCOPED_TRACE(whilePlaying ? "while playing" : "before preparing");
        WrappedMixerHarness h(standalone);
        h.mixer.createDefaultNodes();
        h.settle();
        auto* cv = h.mixer.getCvOutNode();
        auto* metronome = dynamic_cast<mixer::nodes::Metronome*>(h.graph.getPluginInstance(3));
        ASSERT_NE(metronome, nullptr);
        metronome->setEnabled(true);

        Head head;
        head.info.setIsPlaying(true);
        head.info.setBpm(120.0);
        head.info.setPpqPosition(0.0);
        h.graph.setPlayHead(&head);

        juce::AudioBuffer<float> audio(32, 512);
        juce::MidiBuffer midi;
        const auto render = [&]
        {
            audio.clear();
            midi.clear();
            cv->blockStarting();
            cv->getCv().setLevel(5, 0.5f, 0);
            h.graph.processBlock(audio, midi);
        };

        if (!whilePlaying)
        {
            cv->getCv().addUser(5);
            h.mixer.rewire();
        }
        h.graph.prepareToPlay(44100.0, 512);

        render();
        const float click = audio.getMagnitude(0, 0, 512);
        EXPECT_GT(click, 2.0f);
        EXPECT_EQ(audio.getMagnitude(1, 0, 512), click);

        // Here the channel's bus and connection appear in a graph that has been prepared and has
        // already rendered a block.
        if (whilePlaying)
        {
            cv->getCv().addUser(5);
            h.mixer.rewire();
        }
        for (int block = 0; block < 8; ++block)
            render();
        // Reading the last sample after eight blocks, 4096 samples or about 93 ms, leaves the
        // level time to settle after the rewire.
        EXPECT_NEAR(audio.getSample(5, 511), 0.5f, 1e-3f);

        h.graph.releaseResources();
        // head is destroyed before h, so the graph must let go of it first.
        h.graph.setPlayHead(nullptr);
    }
}

} // namespace
