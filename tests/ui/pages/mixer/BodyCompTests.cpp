// The mixer body: which optional rows the height lets in and in what order,
// the master column, the scroll ranges and the revealing of tracks, the
// plug-in lanes following their chains, and the rows scrolling together.

#include "MixerPageRig.h"

#include "ui/pages/mixer/LanesLayout.h"
#include "ui/pages/mixer/NameComp.h"
#include "ui/pages/mixer/PluginInstanceComponent.h"
#include "ui/pages/mixer/Reticle.h"
#include "ui/pages/mixer/TrackDragOverlay.h"
#include "ui/pages/mixer/TrackMouseFocusListener.h"

using mixerrig::MixerPage;

namespace
{
class MixerBody : public MixerPage
{
protected:
    // Asked of the look and feel rather than fixed, as the expected heights and widths below
    // depend on it.
    int scrollBarWidth() { return body().getLookAndFeel().getDefaultScrollbarWidth(); }

    /** The body laid out at that height (the frame is 30 px taller for the toolbar). */
    void layOutBody(int height, int width = 1400) { layOut(width, height + 30); }

    // A row that fits is made a child of its fill and one that does not is no child of it, so the
    // parent tells whether the row was let in.
    bool inTop(juce::Component& row) { return row.getParentComponent() == &body().getTopFill(); }
    bool inBottom(juce::Component& row) { return row.getParentComponent() == &body().getBottomFill(); }
};
} // namespace

// The names take 29 pixels and the rows 92, 172, 134 and 92 in the order tried. At 293, 293 - 29 -
// 92 = 172 is left: not enough for the strips, which need more than 172, but enough for the sends.
// One pixel more lets the strips in and leaves 1. At 427, 134 remains after the strips, so the
// sends fail and the output row goes in; at 520, 93 remains after the sends and all four fit.
TEST_F(MixerBody, OptionalRowsClaimRoomInTheOrderInputStripsSendsOutput)
{
    configuration().setShowIo(true);
    configuration().setShowSends(true);
    configuration().setShowChannelStrip(true);
    struct Case
    {
        int rowsHeight; // the body's height without the scroll bar
        bool input, strips, sends, output;
    };
    // Each row takes its room only when strictly more is left; a row that does not fit lets a smaller one
    // further down take the room.
    const Case cases[] = {
        {121, false, false, false, false}, // the input row needs strictly more than 92 below the names
        {122, true, false, false, false},  {293, true, false, true, false}, {294, true, true, false, false},
        {427, true, true, false, true},    {428, true, true, true, false},  {519, true, true, true, false},
        {520, true, true, true, true},
    };
    for (const auto& c : cases)
    {
        layOutBody(c.rowsHeight + scrollBarWidth());
        EXPECT_EQ(inTop(body().getInputRow()), c.input) << c.rowsHeight;
        EXPECT_EQ(inBottom(body().getStripsRow()), c.strips) << c.rowsHeight;
        EXPECT_EQ(inBottom(body().getSendsRow()), c.sends) << c.rowsHeight;
        EXPECT_EQ(inBottom(body().getOutputRow()), c.output) << c.rowsHeight;
        // The configuration carries the result for the input row, so it must follow each new
        // layout.
        EXPECT_EQ(configuration().inputRowFits, c.input) << c.rowsHeight;
    }

    // At full height the rows stack from the bottom up to the scroll bar, the lanes in between.
    layOutBody(800);
    const int e = 800 - scrollBarWidth();
    EXPECT_EQ(body().getBottomFill().getBottom(), e);
    // The bounds are relative to the bottom fill: sends and strips take 134 + 172 = 306 pixels
    // above, and the output row is the lowest.
    EXPECT_EQ(body().getOutputRow().getBounds(),
              juce::Rectangle<int>(0, 134 + 172, body().getOutputRow().getWidth(), 92));
    EXPECT_EQ(body().getMiddleFill().getY(), 122);
    // The lanes start at 122, a pixel below the names and input row (29 + 92 = 121), and end a
    // pixel above the bottom rows. Those two pixels are the 2 taken off here.
    EXPECT_EQ(body().getMiddleFill().getHeight(), e - 121 - (92 + 172 + 134) - 2);
}

TEST_F(MixerBody, TheMasterStaysWhileAChannelStripRowWouldFitEvenWithStripsHidden)
{
    configuration().setShowChannelStrip(false);
    configuration().setShowMaster(true);
    const int s = scrollBarWidth();
    // Decided by the strips row's height of 172, which must be exceeded: 173 below the names keeps
    // the master panel, 172 removes it.
    layOutBody(29 + 173 + s, 1000);
    EXPECT_EQ(body().getMasterPanel().getParentComponent(), &body());
    EXPECT_EQ(body().getMasterPanel().getX(), body().getWidth() - 92);

    layOutBody(29 + 172 + s, 1000);
    EXPECT_EQ(body().getMasterPanel().getParentComponent(), nullptr);
    // With the master gone, the lanes take its width too and leave just the width of a scroll bar.
    EXPECT_EQ(body().getPlugins().getWidth(), body().getWidth() - s);
}

TEST_F(MixerBody, RevealingTheLastTrackLeavesRoomForTheAddButton)
{
    addTracks(12);
    layOutBody(500, 1000);
    auto& last = *mixer().getTrack(11);
    controller().selectTrack(11, false);
    auto& layout = body().getLanesLayout();
    // The right edge is measured in the scrolled view, so selecting the last track must scroll 34
    // pixels beyond it.
    EXPECT_EQ(layout.getRight(&last) + 34, body().getPlugins().getWidth());

    controller().selectTrack(0, false);
    EXPECT_EQ(layout.getLeft(mixer().getTrack(0)), 0);
}

TEST_F(MixerBody, ScrollingMovesEveryRowAndTheDropReticle)
{
    addTracks(12);
    layOutBody(500, 1000);
    // Sets a known start, as adding tracks may have scrolled the view. The synchronous notice
    // moves the rows before the next line reads them.
    body().getHorizontalScrollBar().setCurrentRangeStart(0, juce::sendNotificationSync);
    auto& second = *mixer().getTrack(1);
    auto& overlay = body().getDragOverlay();
    overlay.setReticle(std::make_unique<Reticle>());
    overlay.setInsertionIndex(1);
    overlay.placeReticle();
    // The second lane starts at 140 and the reticle sits one pixel before it. Scrolling by 50
    // gives 90 and 89, without another call to placeReticle.
    ASSERT_EQ(overlay.getReticle()->getX(), 139);

    body().getHorizontalScrollBar().setCurrentRangeStart(50, juce::sendNotificationSync);
    EXPECT_EQ(names().findCell(&second)->getX(), 90);
    EXPECT_EQ(body().getPlugins().findLane(&second)->getX(), 90);
    EXPECT_EQ(overlay.getReticle()->getX(), 89);
    overlay.endDrag();
}

TEST_F(MixerBody, APluginLeavingLosesItsSlotAndSelectionBeforeTheChainChanges)
{
    // Records, at the moment the track reports the change, whether the plug-in is still selected
    // and still has a slot. Checking after the removal could not show the order of these steps.
    // Both flags start as true, so the test also fails if the callback never comes.
    struct Watch : mixer::Track::Listener
    {
        void pluginsChanged(mixer::Track*, int nodeId) override
        {
            stillSelected = selection->isNodeSelected(nodeId);
            slotLeft = lane->findSlot(nodeId) != nullptr;
        }
        mixer::Selection* selection = nullptr;
        LaneComponent* lane = nullptr;
        bool stillSelected = true, slotLeft = true;
    } watch;

    auto& track = addTracks(1);
    layOutBody(500);
    const int first = addMissingPlugin(track, "First", 300);
    const int second = addMissingPlugin(track, "Second", 301);
    auto* lane = body().getPlugins().findLane(&track);
    ASSERT_NE(lane->findSlot(first), nullptr);
    // Slots start 6 pixels down and follow each other every 38 pixels, so the second moves from 44
    // to 6 once the first is gone.
    ASSERT_EQ(lane->findSlot(second)->getY(), 6 + 38);

    // Both pointers are used in the callback, so they are set before the listener is added.
    watch.selection = &selection();
    watch.lane = lane;
    track.addListener(&watch);
    selection().selectNode(&track, first);
    controller().removePlugins({first});
    // The track outlives this local listener and must not keep a pointer to it.
    track.removeListener(&watch);

    EXPECT_FALSE(watch.stillSelected);
    EXPECT_FALSE(watch.slotLeft);
    EXPECT_EQ(lane->findSlot(second)->getY(), 6) << "the others close up";
}

TEST_F(MixerBody, APressInATracksCellSelectsItAloneButNotOnItsDeleteButton)
{
    auto& a = addTracks(1);
    auto& b = addTracks(1);
    juce::Component cell, child, deleteButton;
    cell.addAndMakeVisible(child);
    cell.addAndMakeVisible(deleteButton);
    // The listener knows the delete button by this component id, so a plain component is enough to
    // stand for it here.
    deleteButton.setComponentID(NameComp::deleteButtonId);
    TrackMouseFocusListener focus(a, cell, selection());
    // Track b starts out selected: it must stay so after the press on the delete button, and give
    // way to track a after the press on the other child.
    selection().selectTrack(&b, true, true);

    focus.mouseDown(pointerinput::mouseAt(deleteButton, {1, 1}, {1, 1}));
    EXPECT_TRUE(selection().isTrackSelected(&b));
    focus.mouseDown(pointerinput::mouseAt(child, {1, 1}, {1, 1}));
    EXPECT_EQ(selection().getNumSelectedTracks(), 1);
    EXPECT_TRUE(selection().isTrackSelected(&a));
}

TEST_F(MixerBody, TheWheelScrollsByAHundredAndSixtyPixelsAUnitAndAtLeastOne)
{
    addTracks(12);
    layOutBody(500, 1000);
    auto& bar = body().getHorizontalScrollBar();
    bar.setCurrentRangeStart(0, juce::sendNotificationSync);
    juce::MouseWheelDetails wheel{};
    // A negative delta scrolls to the right: one unit of -1 moves the range start from 0 to 160.
    wheel.deltaX = -1.0f;
    body().mouseWheelMove(pointerinput::mouseAt(body(), {10, 10}, {10, 10}), wheel);
    // Runs the message loop before the bar is read.
    rig.pump(20);
    EXPECT_EQ(bar.getCurrentRangeStart(), 160.0);
    // 0.001 of 160 is 0.16 pixels, which would be lost in whole pixels; the least step of 1 takes
    // the start from 160 back to 159.
    wheel.deltaX = 0.001f;
    body().mouseWheelMove(pointerinput::mouseAt(body(), {10, 10}, {10, 10}), wheel);
    rig.pump(20);
    EXPECT_EQ(bar.getCurrentRangeStart(), 159.0);
}

TEST_F(MixerBody, LoadingADocumentOverThePageReplacesEveryRowsCells)
{
    addTracks(2);
    layOutBody(500);
    auto& document = rig.getCore().getDocumentState();
    // Saved with two tracks, before two more are added, so loading it has to remove cells as well
    // as rebind the remaining ones.
    const auto saved = document.toXml();
    addTracks(2);
    ASSERT_EQ(names().getNumCells(), 4);

    document.loadXml(*saved, {});
    EXPECT_EQ(mixer().getNumTracks(), 2);
    EXPECT_EQ(names().getNumCells(), 2);
    EXPECT_EQ(body().getPlugins().getNumLanes(), 2);
    EXPECT_EQ(body().getLanesWatcher().getNumWatched(), 2);
    // Matching counts would not reveal cells left on the former tracks, so each present track is
    // looked up too.
    for (int i = 0; i < 2; ++i)
        EXPECT_NE(names().findCell(mixer().getTrack(i)), nullptr);
    EXPECT_EQ(selection().getNumSelectedTracks(), 0);
}
