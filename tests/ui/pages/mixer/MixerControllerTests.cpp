// The page's controller: track selection by index and by neighbour, new
// tracks and sends with fresh ids, mute and solo over the selection, and the
// plug-in removals and moves, each one undo step.

#include "MixerPageRig.h"

#include "hosting/mixer/TrackActions.h"
#include "hosting/mixer/nodes/MuteSoloNode.h"
#include "ui/pages/mixer/TrackEdits.h"

#include <set>

using mixerrig::MixerPage;
using mixerrig::ShowCounter;

// Both runs start from an empty selection, where "previous" wraps to the last track, index 2 of
// three, and "next" to the first, index 0. A second call at either end keeps the selection as it
// is, but still reaches the handlers.
TEST_F(MixerPage, PreviousAndNextWithoutASelectionPickTheEndsAndStayThereNotifying)
{
    addTracks(3);
    ShowCounter shown;
    controller().addEventHandler(&shown);

    selection().clear();
    controller().selectPreviousTrack(false);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(2));
    controller().selectNextTrack(false);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(2)) << "the last stays";

    selection().clear();
    controller().selectNextTrack(false);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(0));
    controller().selectPreviousTrack(false);
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(0)) << "the first stays";
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);
    // Two calls in each run make four, so the two that left the selection unchanged were counted
    // as well, while the two clear() calls added nothing.
    EXPECT_EQ(shown.trackCalls, 4);
    EXPECT_EQ(shown.shownTracks, std::vector<mixer::Track*>{mixer().getTrack(0)});

    // With three tracks the valid indexes are 0 to 2, so 3 and -1 lie just outside on either side.
    controller().selectTrack(3, false);
    controller().selectTrack(-1, false);
    EXPECT_EQ(shown.trackCalls, 4) << "indexes outside the tracks are ignored";
    // The counter is a local registered by address and the controller belongs to the fixture,
    // which outlives the test body, so it has to be taken off before it goes out of scope.
    controller().removeEventHandler(&shown);
}

TEST_F(MixerPage, MuteOverASelectionWithSomeMutedSwitchesAllOnThenAllOffOneStepEach)
{
    addTracks(3);
    auto muted = [this](int i)
    { return mixer::nodes::MuteSoloNode::isMuted(*mixer().getTrack(i)->getMuteSoloNode()); };
    // The toggle works on the whole selection, so tracks 0 and 1 are selected and muted one at a
    // time to reach a mixed state. Passing true then adds to the selection: track 1 is still in
    // it, and 0 and 2 join it to make three.
    controller().selectTrack(0, false);
    controller().toggleMuteSolo(0);
    controller().selectTrack(1, false);
    controller().toggleMuteSolo(0);
    ASSERT_TRUE(muted(0) && muted(1) && !muted(2));
    controller().selectTrack(0, true);
    controller().selectTrack(2, true);
    ASSERT_EQ(selection().getNumSelectedTracks(), 3);

    controller().toggleMuteSolo(0);
    EXPECT_TRUE(muted(0) && muted(1) && muted(2));
    undo().undo();
    EXPECT_TRUE(muted(0) && muted(1) && !muted(2)) << "one step";
    // The redo brings back the all-muted state, so the next toggle starts from a uniform selection
    // and has to go the other way.
    undo().redo();

    controller().toggleMuteSolo(0);
    EXPECT_FALSE(muted(0) || muted(1) || muted(2));
    // All three tracks changed here, so one undo can bring them all back only if the toggle was
    // recorded as a single step. A step for each track would leave two of them unmuted.
    undo().undo();
    EXPECT_TRUE(muted(0) && muted(1) && muted(2)) << "one step";
}

TEST_F(MixerPage, ANewTrackTakesTheSmallestFreeNumber)
{
    addTracks(3);
    // Renaming the middle track frees number 2 while 1 and 3 stay taken. The new track is the
    // fourth, at index 3, yet it is named "Track 2": names are searched for a gap, not counted.
    mixer().getTrack(1)->setName("Bass");
    controller().addNewTrack();
    EXPECT_EQ(mixer().getTrack(3)->getName(), "Track 2");
    EXPECT_EQ(selection().getSelectedTrack(0), mixer().getTrack(3));
}

TEST_F(MixerPage, NewTracksAndSendsGetUnusedIdsOfAtLeastAHundred)
{
    // Collects the node ids of both tracks. insert() reports false in its second member for an id
    // already present, so a clash within a track or between the two fails at once.
    std::set<int> seen;
    for (int i = 0; i < 2; ++i)
    {
        auto& track = addTracks(1);
        for (const int id : track.getOwnedNodeIds())
        {
            EXPECT_GE(id, 100);
            EXPECT_TRUE(seen.insert(id).second) << id;
        }
    }
    controller().addNewSend();
    // Nothing here selects a track, so the test relies on addTracks leaving the one it added last
    // selected. The send must land there, at index 1.
    auto& track = *mixer().getTrack(1);
    ASSERT_EQ(track.getNumSends(), 1);
    EXPECT_GE(track.getSendId(0), 100);
    EXPECT_EQ(seen.count(track.getSendId(0)), 0u);

    selection().clear();
    controller().addNewSend();
    EXPECT_EQ(track.getNumSends(), 1) << "no send without a selected track";
}

TEST_F(MixerPage, PluginsOfTwoTracksGoInOneStepAndComeBackWithWhatReferredToThem)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    const int a1 = addMissingPlugin(a, "A1", 300), a2 = addMissingPlugin(a, "A2", 301);
    const int b1 = addMissingPlugin(b, "B1", 302);
    // Track b takes its audio from a1, and a send of b feeds a2.
    auto& handler = window().getActionHandler();
    handler.performAction(
        mixer::makeTrackAction(mixer(), b.getId(), mixer::makeSetAudioInputNodeCommand(0, a1)), false);
    handler.performAction(mixer::makeTrackAction(mixer(), b.getId(), mixer::makeAddSendCommand(400)), false);
    handler.performAction(
        mixer::makeTrackAction(mixer(), b.getId(), mixer::makeSetSendDestinationCommand(400, 0, a2)), false);

    // The ids mix both tracks out of chain order and include 12345, which belongs to no plug-in.
    // The unknown id is passed over and must not stop the others from being removed.
    controller().removePlugins({a1, b1, a2, 12345});
    EXPECT_EQ(a.getNumPlugins(), 0);
    EXPECT_EQ(b.getNumPlugins(), 0);
    // Node 0 stands for no connection here: both the audio input and the send destination fall
    // back to it when the plug-in they named goes.
    EXPECT_EQ(b.getAudioInputNode(), 0);
    EXPECT_EQ(b.getSendDestination(400), 0);

    // One undo must restore the plug-ins of both tracks in their old order and under their old
    // ids. The input and the send refer to plug-ins by id, so they could not be reconnected if new
    // ids were handed out.
    undo().undo();
    EXPECT_EQ(chain(a), (std::vector<int>{a1, a2}));
    EXPECT_EQ(chain(b), std::vector<int>{b1});
    EXPECT_EQ(mixer().findPluginConfig(a2)->getName(), "A2");
    EXPECT_EQ(b.getAudioInputNode(), a1);
    EXPECT_EQ(b.getSendDestination(400), a2);
}

TEST_F(MixerPage, RemovingOnlyIdsNoTrackHoldsAsPlugInsRecordsNothing)
{
    auto& a = addTracks(1);
    // The panner is a node the track really owns but not a plug-in in its chain, so it must be
    // refused just like the unknown 12345.
    controller().removePlugins({12345, a.getFixedNodeIds().panner});
    EXPECT_EQ(a.getNumPlugins(), 0);
    // An empty removal step would be what this undo takes back, and one track would remain. A
    // count of 0 shows that the undo reached the step that added the track.
    undo().undo();
    EXPECT_EQ(mixer().getNumTracks(), 0) << "the last step is still the track's addition";
}

TEST_F(MixerPage, MovingSelectedPluginsWithinTheirTrack)
{
    struct Case
    {
        std::vector<int> selected;
        // A gap in the chain as it stands before the move, from 0 in front of the first plug-in to
        // 5 behind the last. Slots 1 and 2 are the gaps on either side of 301, so nothing moves.
        // With 301 and 303 at slot 4, the gap before 304, the rest is 300, 302, 304 and the pair
        // goes in before 304: 300, 302, 301, 303, 304.
        int slot;
        std::vector<int> expected;
        bool recorded;
    };
    // A B C D E are nodes 300 to 304.
    const std::vector<Case> cases{
        {{301}, 1, {300, 301, 302, 303, 304}, false},     {{301}, 2, {300, 301, 302, 303, 304}, false},
        {{301, 303}, 4, {300, 302, 301, 303, 304}, true}, {{301}, 0, {301, 300, 302, 303, 304}, true},
        {{300}, 5, {301, 302, 303, 304, 300}, true},
    };
    auto& track = addTracks(1);
    for (int i = 0; i < 5; ++i)
        addMissingPlugin(track, juce::String::charToString(juce::juce_wchar('A' + i)), 300 + i);

    ShowCounter shown;
    controller().addEventHandler(&shown);
    for (const auto& c : cases)
    {
        const auto before = chain(track);
        // selectNode starts a new selection, dropping the previous case's nodes, and addNode
        // extends it.
        selection().selectNode(&track, c.selected.front());
        for (size_t i = 1; i < c.selected.size(); ++i)
            selection().addNode(c.selected[i]);
        const int calls = shown.rowCalls;
        controller().movePluginsWithinTrack(c.slot, track);
        EXPECT_EQ(chain(track), c.expected) << c.slot;
        EXPECT_EQ(shown.rowCalls > calls, c.recorded) << c.slot;
        if (c.recorded)
        {
            // Undoing returns the chain to A to E for the next case. It is skipped when nothing
            // was recorded, because the undo would then take back an earlier step, such as the
            // adding of a plug-in.
            undo().undo();
            EXPECT_EQ(chain(track), before) << c.slot;
        }
    }
    controller().removeEventHandler(&shown);
}

TEST_F(MixerPage, AHandlerLeavingWhileItIsToldIsNotToldAgainAndTheOthersStillAre)
{
    struct Leaving : MixerFrame::Controller::EventHandler
    {
        explicit Leaving(MixerFrame::Controller& c) : controller(c) {}
        void showTracks(const std::vector<mixer::Track*>&) override
        {
            ++calls;
            // Changes the handler list while the controller is still going through it, which is
            // the situation under test.
            controller.removeEventHandler(this);
        }
        MixerFrame::Controller& controller;
        int calls = 0;
    };
    addTracks(2);
    Leaving leaving(controller());
    ShowCounter after;
    // The leaving handler is registered ahead of the counter, so its removal shifts the list in
    // front of a handler still waiting to be told. A loop that simply went on by index would skip
    // the counter. Over two selections the first hears one call and the second hears two.
    controller().addEventHandler(&leaving);
    controller().addEventHandler(&after);

    controller().selectTrack(0, false);
    controller().selectTrack(1, false);
    EXPECT_EQ(leaving.calls, 1);
    EXPECT_EQ(after.trackCalls, 2);
    controller().removeEventHandler(&after);
}

TEST_F(MixerPage, PastingFromAMenuWithPluginsOnTheClipboardPastesPluginsEvenWithTracksSelected)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    const int source = addMissingPlugin(a, "Copied", 300);
    std::vector<int> ids{source};
    window().getClipboard() = "PLUGINS//" + mixer().copyPlugins(ids);
    // The second argument decides whether the selection is replaced (true) or extended (false), so
    // both tracks end up selected with b the most recent. That order decides where the paste goes.
    selection().selectTrack(&a, true, true);
    selection().selectTrack(&b, false, true);

    ShowCounter shown;
    controller().addEventHandler(&shown);
    pasteFromMenu(controller());
    controller().removeEventHandler(&shown);

    EXPECT_EQ(mixer().getNumTracks(), 2);
    ASSERT_EQ(b.getNumPlugins(), 1) << "into the most recently selected track";
    const int pasted = b.getPlugin(0)->getNodeId();
    EXPECT_GE(pasted, 100);
    EXPECT_NE(pasted, source);
    EXPECT_EQ(selection().getSelectedNodes(), std::vector<int>{pasted});
    EXPECT_EQ(shown.rows, (std::pair<int, int>{0, 0}));
    // The pasted plug-in is alone in b's chain, so its position is 0. An empty list of ids gives 0
    // as well, so callers get a usable position without a special case.
    EXPECT_EQ(lowestChainPosition({pasted}, mixer()), 0);
    EXPECT_EQ(lowestChainPosition({}, mixer()), 0);
}
