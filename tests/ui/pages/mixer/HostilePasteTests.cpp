// What the clipboard and the stored settings may hold from elsewhere: text
// that is no document, nesting far beyond what the program writes, more
// tracks than a mixer holds, and junk in the mixer's settings section. Each is
// refused or read as the defaults, and nothing changes.

#include "MixerPageRig.h"

using mixerrig::MixerPage;

namespace
{
// The result is well-formed whatever the depth, so a refusal can't come from a syntax error. It is
// built in loops, so making it needs no deep recursion of its own.
juce::String deepDocument(int depth)
{
    juce::String text;
    // Each level takes 7 bytes, 3 to open and 4 to close. Reserving 8 leaves room for the outer
    // tags at the depth used here and avoids regrowing the text again and again.
    text.preallocateBytes(static_cast<size_t>(depth) * 8);
    text << "<Tracks>";
    for (int i = 0; i < depth; ++i)
        text << "<a>";
    for (int i = 0; i < depth; ++i)
        text << "</a>";
    return text << "</Tracks>";
}

// Well-formed too, and each track is as small as it can be, so it is the number of tracks that
// stands out.
juce::String manyTracks(int n)
{
    juce::String text("<Tracks>");
    for (int i = 0; i < n; ++i)
        text << "<Track/>";
    return text << "</Tracks>";
}
} // namespace

TEST_F(MixerPage, HostileTrackPayloadsPasteNothing)
{
    addTracks(2);
    const std::vector<std::pair<const char*, juce::String>> payloads{
        {"not XML", "this is not <xml"},
        {"100,000 deep", deepDocument(100000)},
        {"10,000 tracks", manyTracks(10000)},
        {"no tracks", "<Tracks/>"},
    };
    for (const auto& [what, payload] : payloads)
    {
        // The prefix names the kind of content. It is correct here, so the payload gets past that
        // check and has to be refused for what it holds.
        window().getClipboard() = "TRACKS//" + payload;
        const bool couldRedo = undo().canRedo();
        controller().paste(false);
        EXPECT_EQ(mixer().getNumTracks(), 2) << what;
        // Tried as well as the general paste, so neither way in may accept the payload.
        controller().pasteTracks();
        EXPECT_EQ(mixer().getNumTracks(), 2) << what;
        // A refused paste must not leave an empty step. If it did, this undo would use that step
        // up and the count would stay at 2.
        undo().undo();
        EXPECT_EQ(mixer().getNumTracks(), 1) << what << ": the last step is still the second track";
        // Brings the second track back, so that each payload meets the same two tracks.
        undo().redo();
        juce::ignoreUnused(couldRedo);
    }
}

TEST_F(MixerPage, HostilePluginPayloadsPasteNothing)
{
    auto& track = addTracks(1);
    // Three kinds of refusal: text that can't be parsed, a deep document whose root isn't even the
    // one for plug-ins, and a proper root with nothing in it.
    for (const auto& payload : {juce::String("<<<"), deepDocument(100000), juce::String("<Nodes/>")})
    {
        window().getClipboard() = "PLUGINS//" + payload;
        controller().paste(false);
        EXPECT_EQ(track.getNumPlugins(), 0);
    }
}

TEST_F(MixerPage, JunkMixerSettingsReadAsTheDefaults)
{
    auto& settings = window().getMixerSettings();
    // A word, a negative number, an element in place of text and an unknown name. The document
    // itself parses, so it is the reading of the values that is tested.
    auto junk = juce::parseXML("<MixerSettings><ShowIo>zz</ShowIo><ShowSends>-5</ShowSends>"
                               "<ShowChannelStrip><x/></ShowChannelStrip><Other>1</Other></MixerSettings>");
    ASSERT_NE(junk, nullptr);
    settings.load(*junk);
    // The page's configuration is compared with the settings right after loading, so both must
    // have taken the same reading of the junk.
    EXPECT_EQ(configuration().showIo, settings.isShowIo());
    EXPECT_EQ(configuration().showSends, settings.isShowSends());
    EXPECT_EQ(configuration().showChannelStrip, settings.isShowChannelStrip());
    // The document doesn't mention the master panel, so this is the value used when an entry is
    // absent.
    EXPECT_TRUE(configuration().showMaster);
    EXPECT_FALSE(settings.isShowIo());
    EXPECT_TRUE(settings.isShowChannelStrip());
    layOut(900, 700); // lays out whatever it says without trouble
    // The panel must be on the page exactly when the strips row fits, whichever way the layout
    // decides.
    EXPECT_EQ(body().getMasterPanel().getParentComponent() != nullptr, configuration().stripsRowFits);
}

TEST_F(MixerPage, PluginPayloadsAimedPastTheTracksOrBeyondAChainsCapPasteNothing)
{
    auto& first = addTracks(1);
    auto& second = addTracks(1);
    const int source = addMissingPlugin(first, "Source", 300);
    std::vector<int> ids{source};
    // Starts from what the mixer itself writes, so apart from the offset put in below the payload
    // is one it would accept.
    const auto written = mixer().copyPlugins(ids);
    auto withOffset = [&](const juce::String& offset)
    { return written.replace("TrackOffset=\"0\"", "TrackOffset=\"" + offset + "\""); };
    // If the attribute were written differently, the replacement would change nothing and the
    // cases would test an ordinary paste.
    ASSERT_TRUE(written.contains("TrackOffset=\"0\""));

    juce::String manyNodes("<Nodes>");
    // Runs up to and including the cap, which makes one node more than a chain takes.
    for (int i = 0; i <= mixer::Track::maxPlugins; ++i)
        manyNodes << "<Node TrackOffset=\"0\"/>";
    manyNodes << "</Nodes>";

    // Offsets count from the selected track, here index 1 of 0 and 1: -2 leads to -1 and 2 leads
    // to 3, both outside the mixer.
    const std::vector<std::pair<const char*, juce::String>> payloads{
        {"offset 2^31 - 1", withOffset("2147483647")},
        {"offset before the first track", withOffset("-2")},
        {"offset past the tracks", withOffset("2")},
        {"a chain over its cap", manyNodes},
    };
    for (const auto& [what, payload] : payloads)
    {
        // Based on the second track, so that the hostile offset would overflow a plain sum.
        selection().selectTrack(&second, true, true);
        window().getClipboard() = "PLUGINS//" + payload;
        controller().paste(false);
        controller().pastePlugins(true);
        // The first track keeps just its source plug-in and the second stays empty, so no part of
        // a refused payload may land, not even the nodes that would have fitted.
        EXPECT_EQ(first.getNumPlugins(), 1) << what;
        EXPECT_EQ(second.getNumPlugins(), 0) << what;
    }
}

TEST_F(MixerPage, AChainAtItsCapTakesNoFurtherPluginByPasteOrInsertion)
{
    auto& track = addTracks(1);
    juce::String full("<Nodes>");
    // Stops one short of the loop in the test above: exactly as many nodes as the cap allows.
    for (int i = 0; i < mixer::Track::maxPlugins; ++i)
        full << "<Node TrackOffset=\"0\"/>";
    full << "</Nodes>";
    window().getClipboard() = "PLUGINS//" + full;
    controller().paste(false);
    ASSERT_EQ(track.getNumPlugins(), mixer::Track::maxPlugins) << "up to the cap is fine";

    juce::PluginDescription d;
    d.name = "One more";
    d.pluginFormatName = "VST";
    d.fileOrIdentifier = "/nowhere/one-more.so";
    controller().insertPlugin(track, 0, d);
    // A single node, acceptable for a chain with room, so the full chain is the reason it must not
    // land. The count at the end covers this paste and the insertion before it.
    window().getClipboard() = "PLUGINS//<Nodes><Node TrackOffset=\"0\"/></Nodes>";
    controller().paste(false);
    EXPECT_EQ(track.getNumPlugins(), mixer::Track::maxPlugins);
}
