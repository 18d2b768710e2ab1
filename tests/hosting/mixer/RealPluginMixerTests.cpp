/*
 * Builds a mixer with real VST 2 plug-ins, saves it, loads the XML into a second mixer and
 * compares the two. Each RealMixer scans the plug-in files for itself, so the saved XML is the
 * only thing passed from one to the other. The comparison covers tracks, plug-in files, parameter
 * values, bypass, send, a missing plug-in and the connections, and ends by saving the second mixer
 * and matching the two documents. The test is skipped where the plug-ins are not installed.
 */
#include "MixerTestSupport.h"

#include "hosting/mixer/PluginConfig.h"

#include <gtest/gtest.h>

#include <boost/uuid/random_generator.hpp>

#include <algorithm>
#include <optional>

namespace
{

using namespace mixertest;
using mixer::Track;

/** A mixer harness whose graph can host the system's VST 2 plug-ins, which its known list offers. */
struct RealMixer : MixerHarness
{
    RealMixer() { formats.addFormat(new juce::VSTPluginFormat()); }

    /** The plug-in in that file of the system folder, added to the known list; nothing when it is not
        installed. */
    std::optional<juce::PluginDescription> offer(const juce::String& file)
    {
        // Owns the descriptions the scan allocates and deletes them on return, so the caller gets
        // a copy rather than a pointer.
        juce::OwnedArray<juce::PluginDescription> found;
        // Other formats are passed over, so the file is only scanned as a VST 2 plug-in.
        for (auto* format : formats.getFormats())
            if (format->getName() == "VST")
                format->findAllTypesForFile(found,
                                            juce::File("/usr/lib/vst").getChildFile(file).getFullPathName());
        if (found.isEmpty())
            return std::nullopt;
        // One file may describe several plug-ins; the first one found is used.
        known.addType(*found.getFirst());
        return *found.getFirst();
    }
};

/** Every parameter value of the plug-in on the node. */
std::vector<float> parameterValues(FilterGraph& graph, int nodeId)
{
    // Stays empty when the node has no instance. Two absent plug-ins would therefore compare
    // equal, which is why the test asserts that both instances exist.
    std::vector<float> values;
    if (auto* instance = graph.getPluginInstance(nodeId))
        for (auto* parameter : instance->getParameters())
            values.push_back(parameter->getValue());
    return values;
}

// Sorting makes the comparison independent of the order in which each graph lists its connections.
std::vector<FilterGraph::Connection> sortedConnections(FilterGraph& graph)
{
    auto connections = graph.getConnections();
    std::sort(connections.begin(), connections.end());
    return connections;
}

// Names a plug-in that neither mixer is offered, so it is kept as missing. The settings are
// written out in full because the saved documents are compared as a whole.
const char* missingNode =
    "<Node><Id>260</Id><PluginId>VST-Gone-1a2b3c4d-5e6f7a8b</PluginId><Name>Gone</Name>"
    "<Class>VST</Class><State>YWJj</State><Bypass>0</Bypass><AcceptsMidi>0</AcceptsMidi>"
    "<AcceptsMidiFromPlugin>0</AcceptsMidiFromPlugin></Node>";

TEST(MixerWithRealPlugins, aSavedMixerLoadsBackWithTheSameTracksPluginsStatesAndRouting)
{
    RealMixer first;
    const auto synth = first.offer("Kars-vst.so");
    const auto effect = first.offer("3BandEQ-vst.so");
    if (!synth || !effect)
        GTEST_SKIP() << "the DPF plug-ins are not installed in /usr/lib/vst";
    // The expected routing depends on a synthesiser standing first in the chain.
    ASSERT_TRUE(synth->isInstrument);

    boost::uuids::random_generator random;
    auto* lead = first.mixer.createTrack("Lead", juce::Colours::red, random(),
                                         {100, 101, 102, 103, 104, 105, 106, 107}, -1);
    auto* hall = first.mixer.createTrack("Hall", juce::Colours::blue, random(),
                                         {200, 201, 202, 203, 204, 205, 206, 207}, -1);
    lead->insertPlugin(-1, 150, *synth);
    lead->insertPlugin(-1, 151, *effect);
    lead->setPluginBypass(151, true);
    lead->addSend(152);
    // 200 is the first of Hall's fixed ids, its input node; 152 is the node id of the send itself.
    lead->setSendDestination(152, 200);
    lead->setSendMode(152, Track::Send::preFader);
    hall->insertPlugin(-1, 250, *effect);
    ASSERT_TRUE(hall->insertPlugin(-1, *parse(missingNode)));
    hall->setAudioOutputChannel(2);

    // Values away from the defaults, so that a state that did not travel shows.
    for (int nodeId : {150, 151, 250})
    {
        auto* instance = first.graph.getPluginInstance(nodeId);
        ASSERT_NE(instance, nullptr) << nodeId;
        ASSERT_FALSE(instance->getParameters().isEmpty()) << nodeId;
        auto* parameter = instance->getParameters().getFirst();
        // The new value lands on the other side of 0.5 from the old one, at least 0.3125 away.
        // Node 150 (remainder 0) gets 0.125 or 0.875; nodes 151 and 250 (remainder 1) get 0.1875
        // or 0.8125.
        parameter->setValueNotifyingHost(parameter->getValue() > 0.5f ? 0.125f + 0.0625f * (nodeId % 3)
                                                                      : 0.875f - 0.0625f * (nodeId % 3));
    }
    // Brings the first graph's connections up to date, since they are the reference for the
    // comparison below.
    first.mixer.rewire();

    juce::XmlElement saved("Mixer");
    ASSERT_TRUE(first.mixer.save(saved));

    RealMixer second;
    // Must come before the load: a plug-in the list does not offer would be kept as missing.
    second.offer("Kars-vst.so");
    second.offer("3BandEQ-vst.so");
    // Goes through text and back, as a document on disk would, instead of handing over the element
    // tree.
    ASSERT_TRUE(second.mixer.load(*parse(singleLine(saved))));
    second.mixer.rewire();

    // Stops the test here if a track is absent, because the lines below use both tracks unchecked.
    ASSERT_EQ(second.mixer.getNumTracks(), 2);
    for (int t = 0; t < 2; ++t)
    {
        auto* before = first.mixer.getTrack(t);
        auto* after = second.mixer.getTrack(t);
        EXPECT_EQ(after->getName(), before->getName());
        EXPECT_EQ(after->getIdString(), before->getIdString());
    }

    auto* loadedLead = second.mixer.getTrack(0);
    auto* loadedHall = second.mixer.getTrack(1);
    for (int nodeId : {150, 151, 250})
    {
        auto* instance = second.graph.getPluginInstance(nodeId);
        ASSERT_NE(instance, nullptr) << nodeId;
        EXPECT_EQ(instance->getPluginDescription().fileOrIdentifier,
                  first.graph.getPluginInstance(nodeId)->getPluginDescription().fileOrIdentifier)
            << nodeId;
        EXPECT_EQ(parameterValues(second.graph, nodeId), parameterValues(first.graph, nodeId)) << nodeId;
    }
    EXPECT_TRUE(loadedLead->findPlugin(151)->isBypassed());
    EXPECT_FALSE(loadedLead->findPlugin(150)->isBypassed());
    EXPECT_EQ(loadedLead->getSendDestination(152), 200);
    EXPECT_EQ(loadedLead->getSendMode(152), Track::Send::preFader);

    auto* missing = loadedHall->findPlugin(260);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->isMissing());
    EXPECT_FALSE(second.graph.hasNode(260));
    // With no instance to ask, the state has to come back as the very text that was read.
    EXPECT_EQ(missing->getState(), "YWJj");

    // The same connections, the synthesiser's audio through the bypassed effect's place, the send and
    // the hall on the master's second pair included.
    EXPECT_EQ(sortedConnections(second.graph), sortedConnections(first.graph));
    // Hall's output channel 2 means that its output node 206 feeds master channel 2, the first of
    // the second pair.
    EXPECT_TRUE(second.graph.isConnected(206, 0, 5, 2));

    // And the load saves back what it read.
    juce::XmlElement resaved("Mixer");
    ASSERT_TRUE(second.mixer.save(resaved));
    // With false, the order of attributes counts as well, so the two documents must match
    // strictly.
    EXPECT_TRUE(resaved.isEquivalentTo(&saved, false)) << singleLine(resaved);
}

} // namespace
