/*
 * Checks that a mixer section read from XML gives the expected tracks, plug-ins, sends and master
 * state, and that saving writes them back. Tests load either the three-track fixture or a short
 * section built in place, then read the mixer through its getters or save it into a new element.
 * States of fixed nodes are compared by way of a fresh node of the same type, because such a node
 * rewrites the text it was given. Further tests cover what load, clear and setDefault do to
 * existing tracks, the master and listeners, also when called through DocumentSections.
 */
#include "MixerTestSupport.h"

#include "core/document/DocumentSections.h"

#include <gtest/gtest.h>

namespace
{

using namespace mixertest;
using mixer::MidiEndpoint;
using mixer::Track;

const char* leadId = "3f2504e0-4f89-11d3-9a0c-0305e82c3301";
const char* bassId = "9b1deb4d-3b7d-4bad-9bdd-2b0d7b3dcb6d";
const char* drumsId = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";

Track* find(mixer::Mixer& m, const char* id)
{
    // The id has to be one that parseId accepts, since the result is dereferenced without a check.
    // Its form does not matter: braces and capitals lead to the same track.
    return m.findTrack(*Track::parseId(id));
}

// What a fixed node of the given type holds after it was given the state text.
juce::String normalisedState(mixer::nodes::MixerNodeType type, const juce::String& text)
{
    // The text goes through a newly built node and comes back in the form such a node writes, so
    // it can be compared with a loaded node's state even where the stored text looks different.
    // The type must be one that getDescription knows.
    auto description = *mixer::nodes::MixerFormats::getDescription(type);
    juce::String error;
    auto node = mixer::nodes::MixerFormats().createInstanceHere(description, 44100.0, 512, error);
    setPluginStateText(*node, text);
    return getPluginStateText(*node);
}

TEST(MixerSection, aSectionWithThreeTracksMissingPluginsAndTheMasterSavesBackWhatItRead)
{
    MixerHarness h;
    auto fixture = loadFixture("mixer-three-tracks.xml");
    ASSERT_NE(fixture, nullptr);

    ASSERT_TRUE(h.mixer.load(*fixture));

    juce::XmlElement saved("Mixer");
    ASSERT_TRUE(h.mixer.save(saved));

    // The missing plug-ins go back as they came, states and descriptions included.
    auto* lead = saved.getChildByName("Track");
    ASSERT_NE(lead, nullptr);
    // The false argument keeps the order of attributes significant, so an element written back
    // with its attributes rearranged would fail here.
    EXPECT_TRUE(lead->getChildByName("Node")->isEquivalentTo(
        fixture->getChildByName("Track")->getChildByName("Node"), false))
        << singleLine(*lead->getChildByName("Node"));

    // Fixed nodes write their own state form; a second round trip changes nothing.
    MixerHarness again;
    // The saved element is turned into text and parsed again for a second mixer, so escaping and
    // parsing are part of the round trip.
    ASSERT_TRUE(again.mixer.load(*parse(singleLine(saved))));
    juce::XmlElement resaved("Mixer");
    ASSERT_TRUE(again.mixer.save(resaved));
    EXPECT_TRUE(resaved.isEquivalentTo(&saved, false)) << singleLine(resaved);
}

TEST(MixerSection, tracksReadFromTheFixtureHoldTheirStoredValues)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.load(*loadFixture("mixer-three-tracks.xml")));

    ASSERT_EQ(h.mixer.getNumTracks(), 3);
    EXPECT_EQ(h.mixer.getMasterState(), masterStateText(0.5f));

    auto* lead = h.mixer.getTrack(0);
    EXPECT_EQ(lead->getIdString(), leadId);
    EXPECT_EQ(lead->getName(), "Lead");
    EXPECT_EQ(lead->getColour(), juce::Colour(0xff3a7bd5));
    EXPECT_EQ(lead->getWidth(), 180);
    EXPECT_EQ(lead->getPanLaw(), 3);
    EXPECT_EQ(lead->getFixedNodeIds().panner, 102);
    // This id comes from the section, but it is optional: a track without it is given a fresh one,
    // as missingChildrenGiveTheirDefaults shows.
    EXPECT_EQ(lead->getFixedNodeIds().deviceMidiIn, 107);
    // A device endpoint is held by name and its node id stays 0; a graph node endpoint, as on the
    // bass track, has an id and an empty name.
    EXPECT_EQ(lead->getMidiIn(), (MidiEndpoint{MidiEndpoint::Device, 0, "Keystation 49"}));
    EXPECT_EQ(lead->getMidiOut().kind, MidiEndpoint::GraphMidiOutput);
    EXPECT_EQ(lead->getAudioInputNode(), 1);
    EXPECT_EQ(lead->getAudioOutputNode(), 5);
    EXPECT_EQ(getPluginStateText(*lead->getVolumeNode()),
              normalisedState(mixer::nodes::Volume, "21.sKSY1XU6Ky1ZskTYszTYsDjkH"));
    EXPECT_EQ(getPluginStateText(*lead->getMuteSoloNode()), normalisedState(mixer::nodes::MuteSolo, {}));
    EXPECT_TRUE(lead->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_FALSE(lead->getPropertiesSettings().isGroupOpen("Advanced"));

    ASSERT_EQ(lead->getNumPlugins(), 1);
    auto* synth = lead->getPlugin(0);
    EXPECT_EQ(synth->getNodeId(), 120);
    EXPECT_EQ(synth->getPluginId(), "VST-Kars-1a2b3c4d-4b617273");
    EXPECT_EQ(synth->getName(), "Lead Synth");
    EXPECT_EQ(synth->getClassName(), "Kars");
    EXPECT_EQ(synth->getState(), "8.VMjLO8lZVMC");
    EXPECT_TRUE(synth->getAcceptsMidi());
    EXPECT_TRUE(synth->getAcceptsMidiFromPlugin());
    EXPECT_FALSE(synth->isBypassed());
    // The identity is the stored description of the plug-in and may be absent: the bass plug-in
    // below has none and yields null.
    ASSERT_NE(synth->getIdentity(), nullptr);
    EXPECT_EQ(synth->getIdentity()->getStringAttribute("file"), "/usr/lib/vst/Kars-vst.so");

    ASSERT_EQ(lead->getNumSends(), 1);
    EXPECT_EQ(lead->getSend(0).nodeId, 130);
    EXPECT_EQ(lead->getSend(0).mode, Track::Send::preFader);
    EXPECT_EQ(lead->getSend(0).destination, 200);

    auto* bass = h.mixer.getTrack(1);
    // Node 120 is the lead track's plug-in, so a track can take its MIDI from a node that another
    // track owns.
    EXPECT_EQ(bass->getMidiIn(), (MidiEndpoint{MidiEndpoint::GraphNode, 120, {}}));
    EXPECT_EQ(bass->getMidiOut(), (MidiEndpoint{MidiEndpoint::GraphNode, 9, {}}));
    EXPECT_EQ(bass->getAudioOutputChannel(), 2);
    EXPECT_TRUE(bass->getPlugin(0)->isBypassed());
    EXPECT_EQ(bass->getPlugin(0)->getIdentity(), nullptr);

    auto* drums = h.mixer.getTrack(2);
    EXPECT_EQ(drums->getMidiIn().kind, MidiEndpoint::Patch);
    EXPECT_EQ(drums->getMidiOut(), (MidiEndpoint{MidiEndpoint::Device, 0, "Port 2"}));
    EXPECT_EQ(drums->getAudioOutputNode(), 0);
    EXPECT_EQ(drums->getSend(0).mode, Track::Send::postFader);
}

TEST(MixerSection, tracksAreFoundByIdAndByTheNodesTheyOwn)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.load(*loadFixture("mixer-three-tracks.xml")));

    EXPECT_EQ(find(h.mixer, bassId), h.mixer.getTrack(1));
    EXPECT_EQ(find(h.mixer, "{6BA7B810-9DAD-11D1-80B4-00C04FD430C8}"), h.mixer.getTrack(2));
    EXPECT_EQ(find(h.mixer, "00000000-0000-0000-0000-000000000001"), nullptr);
    EXPECT_EQ(h.mixer.indexOfTrack(find(h.mixer, drumsId)), 2);
    // Lookups answer a miss with a value: -1 for the index of a null track, and null for an index
    // below zero or equal to the track count.
    EXPECT_EQ(h.mixer.indexOfTrack(nullptr), -1);

    EXPECT_EQ(h.mixer.getTrack(-1), nullptr);
    EXPECT_EQ(h.mixer.getTrack(h.mixer.getNumTracks()), nullptr);

    EXPECT_EQ(h.mixer.findTrackOwningNode(130), find(h.mixer, leadId));
    // 2000000000 is the first id the mixer hands out when a track stores no device MIDI input
    // node.
    EXPECT_EQ(h.mixer.findTrackOwningNode(2000000000), find(h.mixer, drumsId));
    // Node 5 is the mixer's own master, so it exists without belonging to a track.
    EXPECT_EQ(h.mixer.findTrackOwningNode(5), nullptr);
    EXPECT_EQ(h.mixer.findPluginConfig(220)->getName(), "Chorus");
    EXPECT_EQ(h.mixer.findPluginConfig(202), nullptr);
    EXPECT_EQ(h.mixer.getMasterNodeId(), 5);
}

TEST(MixerSection, aNewMixerCreatesItsDefaultNodesOnSaveAndWritesOnlyTheMaster)
{
    MixerHarness h;
    EXPECT_FALSE(h.mixer.haveDefaultNodes());
    EXPECT_FALSE(h.mixer.hasNode(5));

    juce::XmlElement saved("Mixer");
    // Nothing has created the default nodes up to here, so save has to do it before it can write
    // the master's state. Their ids end at 9, and apart from the master they leave no element in
    // the section.
    ASSERT_TRUE(h.mixer.save(saved));

    EXPECT_TRUE(h.mixer.haveDefaultNodes());
    EXPECT_TRUE(h.mixer.hasNode(1));
    EXPECT_TRUE(h.mixer.hasNode(9));
    EXPECT_FALSE(h.mixer.hasNode(10));
    ASSERT_EQ(saved.getNumChildElements(), 1);
    EXPECT_TRUE(saved.getChildElement(0)->hasTagName("Master"));
}

TEST(MixerSection, createDefaultNodesHappensOnceAndLeavesTheModelEmpty)
{
    MixerHarness h;
    BroadcastCounter counter(h.mixer);

    h.mixer.createDefaultNodes();
    h.mixer.createDefaultNodes();

    EXPECT_TRUE(h.mixer.haveDefaultNodes());
    EXPECT_EQ(h.mixer.getNumTracks(), 0);
    // Creating the nodes adds no track and tells no listener, the first time or the second.
    EXPECT_EQ(counter.count, 0);
}

TEST(MixerSection, missingChildrenGiveTheirDefaults)
{
    MixerHarness h;
    // The first track has nothing but its id and seven fixed node ids; the second adds a plug-in
    // that has only an id.
    auto section = parse("<Mixer>" + trackXml("11111111-2222-3333-4444-555555555555", 100) +
                         "<Track Id=\"11111111-2222-3333-4444-666666666666\">" + fixedIds(200) +
                         "<Node><Id>300</Id></Node></Track></Mixer>");
    ASSERT_TRUE(h.mixer.load(*section));

    auto* track = h.mixer.getTrack(0);
    EXPECT_EQ(track->getName(), "");
    EXPECT_EQ(track->getColour(), juce::Colour());
    EXPECT_EQ(track->getWidth(), Track::defaultWidth);
    EXPECT_EQ(track->getPanLaw(), 1);
    EXPECT_EQ(track->getMidiIn().kind, MidiEndpoint::Patch);
    EXPECT_EQ(track->getMidiOut().kind, MidiEndpoint::None);
    EXPECT_EQ(track->getAudioInputNode(), 0);
    EXPECT_EQ(track->getAudioOutputNode(), 0);
    // With no device MIDI input node stored, the track gets the first fresh id, 2000000000.
    EXPECT_EQ(track->getFixedNodeIds().deviceMidiIn, 2000000000);
    EXPECT_EQ(getPluginStateText(*track->getPannerNode()), normalisedState(mixer::nodes::Panner, {}));
    EXPECT_TRUE(track->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(track->getPropertiesSettings().isGroupOpen("Advanced"));

    // The second fresh id skips the one the first track took.
    auto* second = h.mixer.getTrack(1);
    EXPECT_EQ(second->getFixedNodeIds().deviceMidiIn, 2000000001);

    auto* plugin = second->getPlugin(0);
    EXPECT_EQ(plugin->getPluginId(), "");
    EXPECT_EQ(plugin->getName(), "");
    EXPECT_EQ(plugin->getState(), "");
    EXPECT_FALSE(plugin->isBypassed());
    EXPECT_FALSE(plugin->getAcceptsMidi());
    EXPECT_FALSE(plugin->getAcceptsMidiFromPlugin());
    EXPECT_EQ(plugin->getIdentity(), nullptr);
    EXPECT_TRUE(plugin->getPropertiesSettings().isGroupOpen("General"));
    EXPECT_TRUE(plugin->getPropertiesSettings().isGroupOpen("Presets"));

    // The section has no Master and the mixer is new, so the master still has its default volume
    // of 0.8.
    EXPECT_EQ(h.mixer.getMasterState(), masterStateText());
}

TEST(MixerSection, switchesReadTrueAndOneAsOnAndAnythingElseAsOff)
{
    struct Case
    {
        const char* text;
        bool expected;
    };
    // An unknown word and an empty text count as off; neither makes the load fail.
    const Case cases[] = {{"true", true}, {"1", true},    {"false", false},
                          {"0", false},   {"yes", false}, {"", false}};

    for (auto& c : cases)
    {
        MixerHarness h;
        const juce::String value(c.text);
        auto section = parse("<Mixer>" +
                             trackXml("11111111-2222-3333-4444-555555555555", 100,
                                      "<Node><Id>200</Id><Bypass>" + value + "</Bypass><AcceptsMidi>" +
                                          value + "</AcceptsMidi><AcceptsMidiFromPlugin>" + value +
                                          "</AcceptsMidiFromPlugin></Node>") +
                             "</Mixer>");
        ASSERT_TRUE(h.mixer.load(*section)) << c.text;

        auto* plugin = h.mixer.findPluginConfig(200);
        EXPECT_EQ(plugin->isBypassed(), c.expected) << c.text;
        EXPECT_EQ(plugin->getAcceptsMidi(), c.expected) << c.text;
        EXPECT_EQ(plugin->getAcceptsMidiFromPlugin(), c.expected) << c.text;
    }
}

TEST(MixerSection, aMidiInputFromGraphNodeZeroBecomesTheInputFromThePatch)
{
    MixerHarness h;
    // Kind 1 is a graph node. The first track leaves out the node id and the second stores 0; both
    // come to node 0, so the input falls back to the patch.
    auto section =
        parse("<Mixer>" + trackXml("11111111-2222-3333-4444-555555555555", 100, "<MidiIn>1</MidiIn>") +
              trackXml("11111111-2222-3333-4444-666666666666", 200,
                       "<MidiIn>1</MidiIn><MidiInNodeId>0</MidiInNodeId>") +
              "</Mixer>");
    ASSERT_TRUE(h.mixer.load(*section));

    EXPECT_EQ(h.mixer.getTrack(0)->getMidiIn().kind, MidiEndpoint::Patch);
    EXPECT_EQ(h.mixer.getTrack(1)->getMidiIn().kind, MidiEndpoint::Patch);
}

TEST(MixerSection, trackIdsLoadInEveryFormTheParserAccepts)
{
    const char* forms[] = {"{3F2504E0-4F89-11D3-9A0C-0305E82C3301}", "3F2504E04F8911D39A0C0305E82C3301",
                           "3f2504e0-4f89-11d3-9a0c-0305e82c3301"};

    for (auto* form : forms)
    {
        MixerHarness h;
        ASSERT_TRUE(h.mixer.load(*parse("<Mixer>" + trackXml(form, 100) + "</Mixer>"))) << form;
        // Whatever form was read, the id is given back in lower case with hyphens and without
        // braces.
        EXPECT_EQ(h.mixer.getTrack(0)->getIdString(), "3f2504e0-4f89-11d3-9a0c-0305e82c3301");
    }
}

TEST(MixerSection, aLoadBroadcastsOnceAndLeavesTheMasterAloneWhenTheSectionHasNone)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.load(*parse("<Mixer><Master>" + masterStateText(0.5f) + "</Master></Mixer>")));

    // Attached after the first load, so that only the second is counted. The count is read without
    // running the message loop, so the broadcast has to arrive before load returns.
    BroadcastCounter counter(h.mixer);
    ASSERT_TRUE(
        h.mixer.load(*parse("<Mixer>" + trackXml("11111111-2222-3333-4444-555555555555", 100) + "</Mixer>")));

    EXPECT_EQ(counter.count, 1);
    // A section without a Master keeps the volume of 0.5 loaded before; clear, by contrast, brings
    // back the default.
    EXPECT_EQ(h.mixer.getMasterState(), masterStateText(0.5f));
}

TEST(MixerSection, clearRemovesEveryTrackResetsTheMasterAndBroadcasts)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.load(*loadFixture("mixer-three-tracks.xml")));

    BroadcastCounter counter(h.mixer);
    h.mixer.clear();

    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(h.mixer.getNumTracks(), 0);
    EXPECT_EQ(h.mixer.getMasterState(), masterStateText());
    EXPECT_EQ(h.mixer.findTrackOwningNode(120), nullptr);
    // The mixer's own nodes outlive clear; for the master, only the state is reset.
    EXPECT_TRUE(h.mixer.hasNode(5));

    h.mixer.setDefault();
    // setDefault broadcasts even though the mixer was already empty.
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(h.mixer.getNumTracks(), 0);
}

TEST(MixerSection, theSameDocumentLoadsAgainAfterAClear)
{
    MixerHarness h;
    auto fixture = loadFixture("mixer-three-tracks.xml");
    ASSERT_TRUE(h.mixer.load(*fixture));
    h.mixer.clear();
    // Loading adds to the tracks present, so clear must have freed the track ids and node ids, or
    // they would be refused as duplicates.
    ASSERT_TRUE(h.mixer.load(*fixture));
    EXPECT_EQ(h.mixer.getNumTracks(), 3);
}

TEST(MixerSection, aMissingMixerElementGivesTheDefaultAndABadOneFailsTheDocumentLoad)
{
    MixerHarness h;
    DocumentSections sections;
    sections.add("Mixer", h.mixer);

    juce::XmlElement program("Program");
    // addChildElement takes ownership of the released element, so program deletes it.
    program.addChildElement(loadFixture("mixer-three-tracks.xml").release());
    ASSERT_TRUE(sections.load(program));
    EXPECT_EQ(h.mixer.getNumTracks(), 3);

    // A program without a Mixer element still succeeds, and it must remove the three tracks of the
    // load before.
    ASSERT_TRUE(sections.load(juce::XmlElement("Program")));
    EXPECT_EQ(h.mixer.getNumTracks(), 0);

    // The lower-case tag is still taken as the mixer's section: were it overlooked, the section
    // would count as missing and the load would succeed.
    auto bad = parse("<Program><mixer>" + trackXml("not-a-uuid", 100) + "</mixer></Program>");
    EXPECT_FALSE(sections.load(*bad));
}

} // namespace
