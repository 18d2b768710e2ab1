// Tracks and plug-ins through the clipboard, duplicated and copied by drag:
// where the copies land, what becomes selected and shown, and the ids they get.

#include "MixerPageRig.h"

#include "foundation/files/ClipboardText.h"
#include "ui/pages/mixer/MixerFrameCursor.h"

#include <set>

using mixerrig::MixerPage;
using mixerrig::ShowCounter;

namespace
{
// Adds a listener that notes which tracks and rows the controller asks to have shown, and helpers
// that turn tracks, chains and selections into lists that can be compared in one check.
class MixerClipboard : public MixerPage
{
protected:
    void SetUp() override
    {
        MixerPage::SetUp();
        // Registered after the base set-up, when there is a controller to register with.
        controller().addEventHandler(&shown);
    }
    void TearDown() override
    {
        // Taken off before the base is torn down, while the controller is still there to be asked.
        controller().removeEventHandler(&shown);
        MixerPage::TearDown();
    }

    std::vector<juce::String> trackNames()
    {
        std::vector<juce::String> names;
        for (int i = 0; i < mixer().getNumTracks(); ++i)
            names.push_back(mixer().getTrack(i)->getName());
        return names;
    }

    std::vector<mixer::Track*> selectedTracks()
    {
        std::vector<mixer::Track*> tracks;
        for (int i = 0; i < selection().getNumSelectedTracks(); ++i)
            tracks.push_back(selection().getSelectedTrack(i));
        return tracks;
    }

    std::vector<juce::String> pluginNames(const mixer::Track& track)
    {
        std::vector<juce::String> names;
        for (int i = 0; i < track.getNumPlugins(); ++i)
            names.push_back(track.getPlugin(i)->getName());
        return names;
    }

    /** Every node id any track holds, fixed nodes and plug-ins alike. */
    std::multiset<int> allNodeIds()
    {
        // A multiset keeps repeated ids, where a set would swallow the very duplicates the tests
        // look for.
        std::multiset<int> ids;
        for (int i = 0; i < mixer().getNumTracks(); ++i)
        {
            auto* track = mixer().getTrack(i);
            for (const int id : track->getPluginOrder())
                ids.insert(id);
            const auto& fixed = track->getFixedNodeIds();
            for (const int id : {fixed.audioIn, fixed.midiIn, fixed.panner, fixed.volume, fixed.muteSolo,
                                 fixed.meter, fixed.audioOut, fixed.deviceMidiIn})
                ids.insert(id);
        }
        return ids;
    }

    juce::String& clip() { return window().getClipboard(); }

    ShowCounter shown;
};
} // namespace

TEST_F(MixerClipboard, CopiedTracksAreWrittenInDisplayOrderAndPasteAtTheRightmostSelected)
{
    addTracks(7);
    // The later track is selected first and the earlier one added to it, so the order of selection
    // is the reverse of the order on screen. The copy must follow the screen.
    selection().selectTrack(mixer().getTrack(3), true, true);
    selection().selectTrack(mixer().getTrack(1), false, true);
    controller().copyTracks();

    ASSERT_TRUE(clipboard::hasKind(clip(), "TRACKS"));
    const auto payload = clipboard::getPayload(clip());
    EXPECT_TRUE(payload.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    auto root = juce::parseXML(payload);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Tracks");
    // Parsing the payload and writing it again must give the same text, which checks the whole
    // format at once, line breaks included.
    EXPECT_EQ(payload, root->toString())
        << "the toolkit's default form: declaration, UTF-8, lines wrapped at 60";
    ASSERT_EQ(root->getNumChildElements(), 2);
    EXPECT_EQ(root->getChildElement(0)->getChildElementAllSubText("Name", {}), "Track 2");
    EXPECT_EQ(root->getChildElement(1)->getChildElementAllSubText("Name", {}), "Track 4");

    // Selects the track at index 5 alone. The two copies take indices 5 and 6, and the old one
    // moves on to 7.
    selection().selectTrack(mixer().getTrack(5), true, true);
    auto* oldFifth = mixer().getTrack(5);
    controller().paste(false);
    EXPECT_EQ(trackNames(), (std::vector<juce::String>{"Track 1", "Track 2", "Track 3", "Track 4", "Track 5",
                                                       "Track 2", "Track 4", "Track 6", "Track 7"}));
    EXPECT_EQ(mixer().getTrack(7), oldFifth);
    EXPECT_EQ(selectedTracks(), (std::vector<mixer::Track*>{mixer().getTrack(5), mixer().getTrack(6)}));
    EXPECT_EQ(shown.shownTracks, selectedTracks());
    // One undo removes both copies, so the paste is a single step.
    undo().undo();
    EXPECT_EQ(mixer().getNumTracks(), 7);
}

TEST_F(MixerClipboard, TracksPastedWithNothingSelectedAreAppendedAndBecomeTheWholeSelection)
{
    auto& first = addTracks(2);
    const int plugin = addMissingPlugin(first, "Kept", 300);
    selection().selectTrack(mixer().getTrack(0), true, true);
    controller().copyTracks();
    // Leaves a plug-in selected but no track. The paste has nowhere to aim at and appends, and it
    // must also drop the plug-in from the selection.
    selection().clear();
    selection().addNode(plugin);

    controller().pasteTracks();
    ASSERT_EQ(mixer().getNumTracks(), 3);
    EXPECT_EQ(selectedTracks(), std::vector<mixer::Track*>{mixer().getTrack(2)});
    EXPECT_EQ(selection().getNumSelectedNodes(), 0);

    // Pasted twice: every node of every track still has its own id, all new ones from 100.
    controller().pasteTracks();
    const auto ids = allNodeIds();
    // The set drops repeats, so the sizes agree only if no id occurs twice. Both containers are
    // sorted, which makes the first element the smallest id.
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    EXPECT_GE(*ids.begin(), 100);
}

TEST_F(MixerClipboard, DuplicatedTracksGoAfterTheRightmostInTheirOrderAndLeaveTheClipboardAlone)
{
    addTracks(4);
    // Unrelated text, which would be gone if duplicating went by way of the clipboard.
    clip() = "PATCH//something";
    // Again selected from right to left. The copies still come as Track 1, Track 3, and go after
    // index 2, the rightmost original, to indices 3 and 4.
    selection().selectTrack(mixer().getTrack(2), true, true);
    selection().selectTrack(mixer().getTrack(0), false, true);
    controller().duplicateTracks();
    EXPECT_EQ(trackNames(),
              (std::vector<juce::String>{"Track 1", "Track 2", "Track 3", "Track 1", "Track 3", "Track 4"}));
    EXPECT_EQ(selectedTracks(), (std::vector<mixer::Track*>{mixer().getTrack(3), mixer().getTrack(4)}));
    EXPECT_EQ(clip(), "PATCH//something");
    undo().undo();
    EXPECT_EQ(mixer().getNumTracks(), 4);
}

TEST_F(MixerClipboard, PluginsKeepTheirDistanceInTracksAndThoseLandingPastTheLastTrackAreLeftOut)
{
    addTracks(7);
    addMissingPlugin(*mixer().getTrack(2), "Two", 300);
    addMissingPlugin(*mixer().getTrack(4), "Four", 301);
    // The ids are handed over in reverse. The plug-ins sit on tracks 2 and 4, and it is this
    // distance of 2 that the paste has to keep.
    controller().copyPlugins({301, 300});
    auto root = juce::parseXML(clipboard::getPayload(clip()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTagName(), "Nodes");
    const auto payload = clipboard::getPayload(clip());
    EXPECT_TRUE(payload.startsWith("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    // Takes the first line of the plug-in's element. Were the attributes not wrapped, the later
    // isShell would be on it too.
    const auto pluginLine =
        payload.fromFirstOccurrenceOf("<PLUGIN", false, false).upToFirstOccurrenceOf("\n", false, false);
    EXPECT_FALSE(pluginLine.contains("isShell")) << "long attribute lists wrap at 60 columns";

    struct Case
    {
        int base;
        std::vector<std::vector<juce::String>> expected; // plug-in names of tracks 0, 2, 6 afterwards
    };
    // From track 0, Two lands on 0 and Four on 2, behind the Two already there. From track 6, Two
    // lands on 6, but Four would need track 8, past the last index 6, and is dropped without
    // stopping the rest.
    const std::vector<Case> cases{
        {0, {{"Two"}, {"Two", "Four"}, {}}},
        {6, {{}, {"Two"}, {"Two"}}},
    };
    for (const auto& c : cases)
    {
        selection().selectTrack(mixer().getTrack(c.base), true, true);
        controller().paste(false);
        EXPECT_EQ(pluginNames(*mixer().getTrack(0)), c.expected[0]) << c.base;
        EXPECT_EQ(pluginNames(*mixer().getTrack(2)), c.expected[1]) << c.base;
        EXPECT_EQ(pluginNames(*mixer().getTrack(6)), c.expected[2]) << c.base;
        EXPECT_EQ(selectedTracks().size(), 0u) << "the pasted plug-ins alone are selected";
        EXPECT_EQ(selection().getNumSelectedNodes(), c.base == 0 ? 2 : 1) << c.base;
        EXPECT_NE(std::find(shown.shownTracks.begin(), shown.shownTracks.end(), mixer().getTrack(c.base)),
                  shown.shownTracks.end())
            << c.base;
        // Puts the chains back, so the next case starts from the same plug-ins.
        undo().undo();
    }
}

TEST_F(MixerClipboard, APluginPasteGoesToTheCursorElseInFrontOfTheLastSelectedFromTheLanesElseToTheEnd)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    for (int i = 0; i < 3; ++i)
        addMissingPlugin(a, "A" + juce::String(i), 300 + i);
    addMissingPlugin(b, "B0", 310);
    const int copied = addMissingPlugin(b, "Copied", 311);
    controller().copyPlugins({copied});
    // The first case looks up the lane of a track and dereferences it, so the page must be laid
    // out before.
    layOut(1200, 700);

    struct Case
    {
        const char* what;
        bool cursor, fromLanes;
        std::vector<juce::String> a, b;
    };
    // Each case takes away the place the one before used. The cursor wins with slot 1, between A0
    // and A1. Without it a paste from the lanes goes in front of the selected A2. Otherwise the
    // copy goes to the end of the most recent track, b, which already holds the original.
    const std::vector<Case> cases{
        {"cursor at A slot 1", true, true, {"A0", "Copied", "A1", "A2"}, {"B0", "Copied"}},
        {"lanes, A2 selected", false, true, {"A0", "A1", "Copied", "A2"}, {"B0", "Copied"}},
        {"keys, A2 selected, b most recent", false, false, {"A0", "A1", "A2"}, {"B0", "Copied", "Copied"}},
    };
    for (const auto& c : cases)
    {
        selection().selectTrack(&b, true, true);
        selection().selectNode(&a, 302);
        selection().selectTrack(&b, false, false); // b becomes the most recent track, A2 stays selected
        // Makes sure A2 is in the selection again, whatever selecting the track did to it.
        selection().addNode(302);
        if (c.cursor)
            frame().getCursor().show(*body().getPlugins().findLane(&a), 1);
        controller().paste(c.fromLanes);
        // Hidden before the checks, so that a cursor left standing can't decide where the next
        // case pastes.
        frame().getCursor().hide();
        EXPECT_EQ(pluginNames(a), c.a) << c.what;
        EXPECT_EQ(pluginNames(b), c.b) << c.what;
        // Stops the test if nothing was selected, since the next line takes the first selected
        // node.
        ASSERT_EQ(selection().getNumSelectedNodes(), 1) << c.what;
        const int pasted = selection().getSelectedNodes().front();
        EXPECT_GE(pasted, 100) << c.what;
        const int position = mixer().getPluginIndex(pasted);
        // One plug-in was pasted, so the rows to show start and end at its position.
        EXPECT_EQ(shown.rows, (std::pair<int, int>{position, position})) << c.what;
        undo().undo();
    }
}

TEST_F(MixerClipboard, DuplicatedPluginsGoRightAfterTheLastOfThemInEachTrackWithFreshIds)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    for (int i = 0; i < 5; ++i)
        addMissingPlugin(a, "A" + juce::String(i), 300 + i);
    addMissingPlugin(b, "B0", 310);
    addMissingPlugin(b, "B1", 311);

    // The ids are out of order and span two tracks. In the first, the copies go after A3, the last
    // of those named, and come in chain order: A1 and then A3. In the second, the copy of B0
    // follows B0.
    controller().duplicatePlugins({303, 301, 310});
    EXPECT_EQ(pluginNames(a), (std::vector<juce::String>{"A0", "A1", "A2", "A3", "A1", "A3", "A4"}));
    EXPECT_EQ(pluginNames(b), (std::vector<juce::String>{"B0", "B0", "B1"}));
    ASSERT_EQ(selection().getNumSelectedNodes(), 3);
    std::set<int> positions;
    for (const int id : selection().getSelectedNodes())
    {
        EXPECT_GE(id, 100);
        // The originals use ids from 300 to 311, so a copy must lie outside that range.
        EXPECT_TRUE(id < 300 || id > 311) << id;
        positions.insert(mixer().getPluginIndex(id));
    }
    // The copies of A1 and A3 are at 4 and 5 and the copy of B0 is at 1. The rows to show are one
    // range across both tracks, from the smallest position to the largest, 1 to 5.
    EXPECT_EQ(positions, (std::set<int>{1, 4, 5}));
    EXPECT_EQ(shown.shownTracks, (std::vector<mixer::Track*>{&a, &b}));
    EXPECT_EQ(shown.rows, (std::pair<int, int>{1, 5}));

    undo().undo();
    EXPECT_EQ(a.getNumPlugins(), 5);
    EXPECT_EQ(b.getNumPlugins(), 2) << "one undo step for both tracks";
}

TEST_F(MixerClipboard, CopyByDragPlacesTheSelectionAtTheSlotKeepingTrackDistancesAndTheClipboard)
{
    addTracks(4);
    addMissingPlugin(*mixer().getTrack(0), "Zero", 300);
    addMissingPlugin(*mixer().getTrack(1), "One", 301);
    addMissingPlugin(*mixer().getTrack(2), "Two", 302);
    // Marked as tracks on purpose: a copy by drag that used the clipboard would replace it with
    // plug-ins.
    clip() = "TRACKS//kept";
    selection().selectNode(mixer().getTrack(0), 300);
    selection().addNode(301);

    // Zero is the first of the selected plug-ins and goes to slot 0 of the target, in front of
    // Two. One sat a track further right and so lands on the next track, 3.
    controller().copyPluginsTo(0, *mixer().getTrack(2));
    EXPECT_EQ(pluginNames(*mixer().getTrack(2)), (std::vector<juce::String>{"Zero", "Two"}));
    EXPECT_EQ(pluginNames(*mixer().getTrack(3)), (std::vector<juce::String>{"One"}));
    EXPECT_EQ(selection().getNumSelectedNodes(), 2);
    EXPECT_EQ(clip(), "TRACKS//kept");
    EXPECT_EQ(shown.shownTracks, (std::vector<mixer::Track*>{mixer().getTrack(2), mixer().getTrack(3)}));

    // From the last track the second plug-in would land past the tracks: only the first is copied.
    undo().undo();
    // The selection is made again because the copy had moved it to the new plug-ins, which the
    // undo took away.
    selection().selectNode(mixer().getTrack(0), 300);
    selection().addNode(301);
    controller().copyPluginsTo(-1, *mixer().getTrack(3));
    EXPECT_EQ(pluginNames(*mixer().getTrack(3)), (std::vector<juce::String>{"Zero"}));
}
