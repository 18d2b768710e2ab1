/*
 * Gives the mixer sections and tracks that break a rule, and checks that they are refused with a
 * false return and what the mixer holds afterwards. Small helpers build XML text around valid
 * tracks, so that a case differs from a loadable section in one respect. Too many tracks are
 * rejected before any track is made, while a bad track stops the load but leaves the tracks before
 * it in place. The largest accepted sizes are loaded as well.
 */
#include "MixerTestSupport.h"

#include <gtest/gtest.h>

namespace
{

using namespace mixertest;

const juce::String firstId = "11111111-2222-3333-4444-555555555555";
const juce::String secondId = "11111111-2222-3333-4444-666666666666";

juce::String section(const juce::String& tracks)
{
    return "<Mixer>" + tracks + "<Master>4.abcd</Master></Mixer>";
}

// A valid first track on nodes 100 to 106, followed by the given track text.
juce::String afterGoodTrack(const juce::String& track)
{
    return section(trackXml(firstId, 100) + track);
}

// Tracks with distinct ids on distinct nodes, which load one by one.
juce::String distinctTracks(int count)
{
    // Each track takes seven nodes out of a block of ten: index 10 gives an id ending in
    // 00000000000a and nodes 200 to 206.
    juce::String result;
    for (int i = 0; i < count; ++i)
        result << trackXml("00000000-0000-0000-0000-" + juce::String::toHexString(i).paddedLeft('0', 12),
                           100 + 10 * i);
    return result;
}

juce::String numberedChildren(const juce::String& tag, int first, int count)
{
    // The children hold nothing but an id, so the tag Node with 250 and 1 yields one plug-in on
    // node 250.
    juce::String result;
    for (int i = 0; i < count; ++i)
        result << "<" << tag << "><Id>" << (first + i) << "</Id></" << tag << ">";
    return result;
}

juce::String withChange(const juce::String& text, const juce::String& from, const juce::String& to)
{
    // A fragment that is not in the text would leave the track valid, and the case would have
    // nothing to refuse; debug builds stop here.
    jassert(text.contains(from));
    return text.replace(from, to);
}

// Built from secondId during static initialisation, which runs in order of definition, so it has
// to stay below that constant.
const juce::String second = trackXml(secondId, 200);

TEST(MixerSection, malformedSectionsAreRefusedWithoutAnException)
{
    struct Case
    {
        const char* name;
        juce::String xml;
    };
    // Base 200 puts the panner on 202 and the volume on 203; base 100 puts the volume on 103 and
    // mute and solo on 104, hence those numbers in the clashes. 4294967498 is 2^32 + 202, which
    // would become the valid id 202 if cut to 32 bits. The output channel is the first of a pair,
    // so 4095 also takes 4096, the MIDI channel. The counts of 257 are one above the accepted 256.
    const Case cases[] = {
        {"track id not a uuid", section(trackXml("not-a-uuid", 100))},
        {"empty track id", section(trackXml("", 100))},
        {"track without an id", section("<Track>" + fixedIds(100) + "</Track>")},
        {"hyphen after the eighth digit only", section(trackXml("3f2504e0-4f8911d39a0c0305e82c3301", 100))},
        {"brace left open", section(trackXml("{3f2504e0-4f89-11d3-9a0c-0305e82c3301", 100))},
        {"same track id twice", afterGoodTrack(trackXml(firstId, 200))},
        {"fixed nodes of an earlier track", afterGoodTrack(trackXml(secondId, 100))},
        {"panner on the master node",
         section(withChange(second, "<PannerNodeId>202</PannerNodeId>", "<PannerNodeId>5</PannerNodeId>"))},
        {"missing fixed id", section(withChange(second, "<VolumeNodeId>203</VolumeNodeId>", ""))},
        {"fixed id too large for an int", section(withChange(second, "<PannerNodeId>202</PannerNodeId>",
                                                             "<PannerNodeId>4294967498</PannerNodeId>"))},
        {"negative fixed id", section(withChange(second, "<PannerNodeId>202</PannerNodeId>",
                                                 "<PannerNodeId>-202</PannerNodeId>"))},
        {"device MIDI input on a mixer node",
         section(trackXml(secondId, 200, "<TrackMidiDeviceInNodeId>3</TrackMidiDeviceInNodeId>"))},
        {"device MIDI input on a node of an earlier track",
         afterGoodTrack(trackXml(secondId, 200, "<TrackMidiDeviceInNodeId>104</TrackMidiDeviceInNodeId>"))},
        {"plug-in on a fixed node of its track",
         section(trackXml(secondId, 200, "<Node><Id>202</Id></Node>"))},
        {"plug-in without an id", section(trackXml(secondId, 200, "<Node><PluginId>x</PluginId></Node>"))},
        {"two plug-ins on one node",
         section(
             trackXml(secondId, 200, numberedChildren("Node", 250, 1) + numberedChildren("Node", 250, 1)))},
        {"send on a node of an earlier track",
         afterGoodTrack(trackXml(secondId, 200, numberedChildren("Send", 103, 1)))},
        {"send on the node of a plug-in of its track",
         section(
             trackXml(secondId, 200, numberedChildren("Node", 250, 1) + numberedChildren("Send", 250, 1)))},
        {"pan law 4", section(trackXml(secondId, 200, "<PanLaw>4</PanLaw>"))},
        {"pan law -1", section(trackXml(secondId, 200, "<PanLaw>-1</PanLaw>"))},
        {"MIDI input kind 5", section(trackXml(secondId, 200, "<MidiIn>5</MidiIn>"))},
        {"MIDI output kind -1", section(trackXml(secondId, 200, "<MidiOut>-1</MidiOut>"))},
        {"negative MIDI output node",
         section(trackXml(secondId, 200, "<MidiOut>1</MidiOut><MidiOutNodeId>-3</MidiOutNodeId>"))},
        {"negative audio input node", section(trackXml(secondId, 200, "<AudioInNodeId>-1</AudioInNodeId>"))},
        {"audio output pair reaching the MIDI channel",
         section(trackXml(secondId, 200, "<AudioOutChannelId>4095</AudioOutChannelId>"))},
        {"negative audio input channel",
         section(trackXml(secondId, 200, "<AudioInChannelId>-2</AudioInChannelId>"))},
        {"send mode 2", section(trackXml(secondId, 200, "<Send><Id>250</Id><Mode>2</Mode></Send>"))},
        {"negative send destination",
         section(trackXml(secondId, 200, "<Send><Id>250</Id><Destination>-100</Destination></Send>"))},
        {"more plug-ins than a track holds",
         section(trackXml(secondId, 200, numberedChildren("Node", 1000, 257)))},
        {"more sends than a track holds",
         section(trackXml(secondId, 200, numberedChildren("Send", 1000, 257)))},
    };

    for (auto& c : cases)
    {
        // A new mixer for each case keeps tracks left by a partly loaded section from clashing
        // with the next one.
        MixerHarness h;
        auto element = parse(c.xml);
        ASSERT_NE(element, nullptr) << c.name;

        // Starts as true so that a load that throws also fails the check on the result.
        bool loaded = true;
        EXPECT_NO_THROW(loaded = h.mixer.load(*element)) << c.name;
        EXPECT_FALSE(loaded) << c.name;
    }
}

TEST(MixerSection, chainsAndSendsAtTheirLimitsLoad)
{
    MixerHarness h;
    // Plug-ins take nodes 1000 to 1255 and sends 2000 to 2255, clear of each other and of the
    // fixed nodes 200 to 206.
    auto element = parse(section(
        trackXml(secondId, 200, numberedChildren("Node", 1000, 256) + numberedChildren("Send", 2000, 256))));
    ASSERT_TRUE(h.mixer.load(*element));
    EXPECT_EQ(h.mixer.getTrack(0)->getNumPlugins(), 256);
    EXPECT_EQ(h.mixer.getTrack(0)->getNumSends(), 256);
}

TEST(MixerSection, aSectionWithMoreTracksThanTheMixerHoldsIsRefusedBeforeAnyTrackIsMade)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.load(*parse(section(distinctTracks(mixer::Mixer::maxTracks)))));
    EXPECT_EQ(h.mixer.getNumTracks(), mixer::Mixer::maxTracks);
    h.mixer.clear();

    EXPECT_FALSE(h.mixer.load(*parse(section(distinctTracks(mixer::Mixer::maxTracks + 1)))));
    // Zero tracks shows that the count is checked up front; a section refused at its last track
    // would have kept those before it. The section's own Master text is not applied either.
    EXPECT_EQ(h.mixer.getNumTracks(), 0);
    EXPECT_EQ(h.mixer.getMasterState(), masterStateText());
}

TEST(MixerSection, aRefusedTrackKeepsTheTracksBeforeItAndBroadcastsNothing)
{
    MixerHarness h;
    BroadcastCounter counter(h.mixer);

    // The second track has its own id but claims nodes 100 to 106 again, which stops the load at
    // that track.
    EXPECT_FALSE(h.mixer.load(*parse(afterGoodTrack(trackXml(secondId, 100)))));

    EXPECT_EQ(h.mixer.getNumTracks(), 1);
    EXPECT_EQ(h.mixer.getTrack(0)->getIdString(), firstId);
    EXPECT_EQ(counter.count, 0);
}

TEST(MixerSection, aRefusedTrackLeavesNothingBehindAndItsIdsFree)
{
    MixerHarness h;
    auto bad = parse(trackXml(secondId, 200, "<PanLaw>9</PanLaw>" + numberedChildren("Node", 250, 1)));

    EXPECT_FALSE(h.mixer.loadTrack(*bad, -1));
    EXPECT_EQ(h.mixer.getNumTracks(), 0);
    EXPECT_EQ(h.mixer.findTrackOwningNode(250), nullptr);

    // The same track id and nodes load once the pan law is gone, which they could not if the
    // refused attempt still held any of them.
    EXPECT_TRUE(h.mixer.loadTrack(*parse(trackXml(secondId, 200, numberedChildren("Node", 250, 1))), -1));
    EXPECT_EQ(h.mixer.getNumTracks(), 1);
}

TEST(MixerSection, aTrackIsLoadedAtTheIndexGiven)
{
    MixerHarness h;
    ASSERT_TRUE(h.mixer.loadTrack(*parse(trackXml(firstId, 100)), -1));
    // Index 0 puts the new track in front and moves the earlier one to index 1.
    ASSERT_TRUE(h.mixer.loadTrack(*parse(trackXml(secondId, 200)), 0));

    EXPECT_EQ(h.mixer.getTrack(0)->getIdString(), secondId);
    EXPECT_EQ(h.mixer.getTrack(1)->getIdString(), firstId);
}

} // namespace
