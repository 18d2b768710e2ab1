#include "TimelineRig.h"

#include "patch/settings/ArrangerSettings.h"

using timelinerig::TimelineRig;

namespace
{
/** Clips A [960, 2880), B [3840, 4800), D [11520, 14400), E [15460, 15860) and F [15860, 16320), quantize
 * 1/4. */
class ClipResize : public editorrig::WindowTest
{
protected:
    ClipResize() : sequencer(rig.addSequencer())
    {
        for (auto [start, length] : {std::pair<std::int64_t, std::int64_t>{960, 1920},
                                     {3840, 960},
                                     {11520, 2880},
                                     {15460, 400},
                                     {15860, 460}})
            rig.addClip(sequencer, start, length);
        rig.editor().getServices().arrangerSettings.setQuantize(3);
        rig.history().clear();
    }

    StepSeqLaneComp& lane() { return rig.sequencerLane(sequencer); }

    /** Selects the clip starting at start alone, then drags its start or end edge by dx pixels. */
    arrange::ClipData resize(std::int64_t start, bool end, int dx)
    {
        auto* block = lane().blockAt(start + 1);
        auto& clip = block->getClip();
        const auto bounds = block->getBounds();
        const juce::Point<int> at(rig.body().getClipArea().getX() +
                                      (end ? bounds.getRight() - 1 : bounds.getX()),
                                  rig.body().getClipArea().getY() + lane().getY() + 30);
        rig.click(at);
        rig.press(at);
        rig.drag(at, at + juce::Point<int>(dx / 2, 0));
        rig.drag(at, at + juce::Point<int>(dx, 0));
        rig.release(at + juce::Point<int>(dx, 0), at);
        return clip.getData();
    }

    TimelineRig rig;
    StepSequencerOperator& sequencer;
};
} // namespace

TEST_F(ClipResize, EdgesStopAtTheGridAndAtTheNeighbours)
{
    struct Case
    {
        std::int64_t start;
        bool end;
        int dx;
        std::int64_t newStart, newLength;
    };
    for (const auto& c :
         {Case{960, true, 400, 960, 2880},      // the end stops at B's start
          Case{960, true, -400, 960, 960},      // the end stops at the grid line after the start
          Case{960, false, -400, 0, 2880},      // the start stops at 0
          Case{3840, false, -400, 2880, 1920},  // the start stops at A's end
          Case{11520, false, 400, 13440, 960}}) // the start stops at the grid line before the end
    {
        SCOPED_TRACE(testing::Message() << c.start << (c.end ? " end " : " start ") << c.dx);
        const auto data = resize(c.start, c.end, c.dx);
        EXPECT_EQ(data.start, c.newStart);
        EXPECT_EQ(data.length, c.newLength);
        ASSERT_TRUE(rig.history().undo());
        EXPECT_FALSE(rig.history().undo()); // one step
    }
}

TEST_F(ClipResize, AnEndBelowTheNextGridLineNeverOverlapsTheNextClip)
{
    // E ends where F starts, before the first grid line after E's start (16320).
    for (int dx : {-200, 200})
    {
        const auto data = resize(15460, true, dx);
        EXPECT_EQ(data.getEnd(), 15860) << dx;
    }
    EXPECT_FALSE(rig.history().undo()); // nothing changed, nothing recorded
}

TEST_F(ClipResize, APressWithoutMovementChangesNothing)
{
    const auto data = resize(3840, true, 2);
    EXPECT_EQ(data.getEnd(), 4800);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(ClipResize, SeveralClipsKeepToTheirOwnNeighbours)
{
    auto* a = lane().blockAt(961);
    auto* b = lane().blockAt(3841);
    rig.body().getObjectSelection().selectClips({a, b});
    const auto bounds = b->getBounds();
    const juce::Point<int> at(rig.body().getClipArea().getX() + bounds.getRight() - 1,
                              rig.body().getClipArea().getY() + lane().getY() + 30);
    rig.press(at);
    rig.drag(at, at + juce::Point<int>(200, 0));
    rig.drag(at, at + juce::Point<int>(400, 0));
    // The proposals show in a ghost over both lanes' clips; the clips themselves change at the release.
    auto& area = rig.body().getClipArea();
    const int before = area.getNumChildComponents();
    auto* ghost = area.getChildComponent(before - 1);
    EXPECT_EQ(ghost->getBounds().getX(), a->getBounds().getX());
    EXPECT_EQ(ghost->getBounds().getRight(), rig.body().tickToX(11520));
    EXPECT_EQ(lane().blockAt(3841)->getClip().getEnd(), 4800);
    rig.release(at + juce::Point<int>(400, 0), at);
    EXPECT_EQ(area.getNumChildComponents(), before - 1);
    EXPECT_EQ(lane().blockAt(961)->getClip().getEnd(), 3840);
    EXPECT_EQ(lane().blockAt(3841)->getClip().getEnd(), 11520);
}

TEST_F(ClipResize, DragsNearAnEdgeScrollTenPixelsAStepNeverBelowZero)
{
    auto& zoom = rig.body().getZoom();
    auto& area = rig.body().getClipArea();
    const int y = area.getY() + lane().getY() + 30;

    // B [3840, 4800): pressed in its middle it moves, at its start it resizes.
    for (const auto& [name, pressTick] :
         {std::pair<const char*, std::int64_t>{"move", 4320}, {"resize", 3840}})
    {
        SCOPED_TRACE(name);
        zoom.setOffset(15.0, true);
        const juce::Point<int> at(area.getX() + rig.body().tickToX(pressTick), y);
        rig.click(at);
        rig.press(at);
        const juce::Point<int> left(area.getX() + 5, y);
        rig.drag(at, left);
        EXPECT_EQ(zoom.getOffset(), 5.0);
        rig.drag(at, left);
        EXPECT_EQ(zoom.getOffset(), 0.0);

        const juce::Point<int> right(area.getRight() - 5, y);
        rig.drag(at, right);
        EXPECT_EQ(zoom.getOffset(), 10.0);
        // A move without a drop target changes nothing; B's start cannot pass the grid line before its end.
        rig.release(at, at);
        EXPECT_EQ(lane().blockAt(3841)->getClip().getData(), (arrange::ClipData{0, 3840, 960}));
    }
}

TEST_F(ClipResize, ClipDragsOverTheRulerLeaveTheLanesWhereTheyAre)
{
    lane().getLane().setHeight(400.0);
    for (int i = 0; i < 30; ++i)
        rig.addSequencer();
    rig.body().updateScrollRange();
    auto& bar = rig.body().getScrollBar();
    ASSERT_LT(bar.getCurrentRangeSize(), bar.getMaximumRangeLimit() - 100.0);
    bar.setCurrentRangeStart(100.0, juce::sendNotificationSync);
    rig.body().placeLaneComponents();

    auto& area = rig.body().getClipArea();
    for (const auto& [name, pressTick] :
         {std::pair<const char*, std::int64_t>{"move", 4320}, {"resize", 3840}})
    {
        SCOPED_TRACE(name);
        const juce::Point<int> at(area.getX() + rig.body().tickToX(pressTick),
                                  area.getY() + lane().getY() + 200);
        rig.body().setPressedClip(nullptr);
        rig.click(at);
        rig.press(at);
        ASSERT_NE(rig.body().getPressedClip(), nullptr);
        const juce::Point<int> overRuler(at.x + 40, area.getY() - 5);
        rig.drag(at, overRuler);
        rig.drag(at, overRuler);
        EXPECT_EQ(bar.getCurrentRangeStart(), 100.0);
        rig.release(overRuler, at);
    }
}
