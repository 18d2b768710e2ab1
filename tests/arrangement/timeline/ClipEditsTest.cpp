/*
 * Exercises deleting, creating and inserting on the arrangement timeline, partly by sending the
 * bound shortcut keys and partly by calling the timeline functions directly. Each test sets up
 * curves or clips in the rig, selects some of them where the command needs it, and then checks the
 * resulting lengths and starts in ticks. Several tests also step back through the undo history to
 * see how many steps an edit left there.
 */
#include "TimelineRig.h"

#include "arrangement/Curve.h"
#include "arrangement/timeline/ClipEdits.h"

using timelinerig::keyOf;
using timelinerig::TimelineRig;

namespace
{
class TimelineEdits : public editorrig::WindowTest
{
protected:
    /** A curve of eight segments of 960 ticks each (the last of length 0). */
    arrange::Curve& eightSegments()
    {
        // The new curve already has segment 0, which is overwritten; the loop appends the other
        // seven.
        auto& curve = rig.addCurve();
        curve.setSegment(0, 0.0, 0.5, 960);
        for (int i = 1; i < 8; ++i)
            curve.insertSegment(-1, i / 10.0, 0.5, i < 7 ? 960 : 0);
        curve.Broadcaster::broadcast();
        return curve;
    }

    void selectPoints(const arrange::Curve& curve, std::initializer_list<int> indices)
    {
        arrange::ArrObjectSelection::CurveElements elements;
        for (int i : indices)
            elements.insert({curve.getId(), 1, i});
        rig.body().getObjectSelection().setSelection(elements, {});
    }

    std::vector<std::int64_t> lengths(const arrange::Curve& curve)
    {
        std::vector<std::int64_t> found;
        for (int i = 0; i < curve.getNumSegments(); ++i)
            found.push_back(curve.getSegment(i).length);
        return found;
    }

    // The key is looked up from the command's name, so the tests hold for whatever key is bound to
    // it.
    bool pressDelete() { return rig.body().keyPressed(keyOf(rig.editor(), "edit--delete")); }

    TimelineRig rig;
};
} // namespace

TEST_F(TimelineEdits, DeletedSegmentsLeaveTheLaterPointsAtTheirTicks)
{
    auto& curve = eightSegments();
    // Given out of order on purpose; the result must not depend on the order of selection.
    selectPoints(curve, {3, 5, 4});
    EXPECT_TRUE(pressDelete());
    // Segment 2 takes over the lengths of the three deleted ones, 960 + 3 * 960, so the old point
    // 6 keeps tick 5760 although its index is now 3.
    EXPECT_EQ(lengths(curve), (std::vector<std::int64_t>{960, 960, 960 * 4, 960, 0}));
    EXPECT_EQ(curve.getSegmentTick(3), 6 * 960); // the old point 6

    rig.history().undo();
    EXPECT_EQ(curve.getNumSegments(), 8);
    EXPECT_EQ(lengths(curve)[2], 960);
}

TEST_F(TimelineEdits, DeletingTheLastPointsEndsTheCurveBeforeThem)
{
    auto& curve = eightSegments();
    selectPoints(curve, {5, 7});
    pressDelete();
    // Once the last point is deleted, nothing after point 5 is left to hold in place. Point 6 goes
    // too although it was not selected, and point 4 becomes the end with length 0.
    EXPECT_EQ(lengths(curve), (std::vector<std::int64_t>{960, 960, 960, 960, 0}));
}

TEST_F(TimelineEdits, TheFirstPointAloneDeletesNothing)
{
    auto& curve = eightSegments();
    // Emptied so that the failing undo() below proves that the key press recorded no step.
    rig.history().clear();
    selectPoints(curve, {0});
    pressDelete();
    EXPECT_EQ(curve.getNumSegments(), 8);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(TimelineEdits, SelectedClipsGoInOneStep)
{
    auto& sequencer = rig.addSequencer();
    for (std::int64_t start : {0, 3840, 7680})
        rig.addClip(sequencer, start, 960);
    auto& lane = rig.sequencerLane(sequencer);
    // Blocks are found by a tick inside them: 1 lies in the clip at 0 and 7681 in the clip at
    // 7680, which leaves the middle clip.
    rig.body().getObjectSelection().selectClips({lane.blockAt(1), lane.blockAt(7681)});
    // With an empty history, one undo that restores both clips and a second that fails show that
    // the deletion was a single step.
    rig.history().clear();

    pressDelete();
    EXPECT_EQ(lane.getArrangement().size(), 1);
    EXPECT_EQ(lane.getArrangement().getClip(0).getStart(), 3840);
    EXPECT_TRUE(rig.body().getObjectSelection().getClips().empty());
    rig.history().undo();
    EXPECT_EQ(lane.getArrangement().size(), 3);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(TimelineEdits, ANewPatternGetsATwoBarClipWhereThereIsRoom)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 10000, 960);
    auto& lane = rig.sequencerLane(sequencer);
    auto* patterns = sequencer.getPatterns();
    // Read before the key press, because the command fills this index.
    const int index = patterns->firstFreeIndex();

    rig.body().setCaretPosition(0, false);
    rig.laneSelection().select(&lane.getLane(), true);
    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "arrangement--new-pattern")));
    ASSERT_TRUE(patterns->contains(index));
    EXPECT_EQ(patterns->getSelectedIndex(), index);
    auto* made = lane.blockAt(1);
    ASSERT_NE(made, nullptr);
    // Two bars of 3840 ticks fit, since the next clip starts at 10000.
    EXPECT_EQ(made->getClip().getData(), (arrange::ClipData{index, 0, 7680}));
    EXPECT_EQ(rig.body().getObjectSelection().getClips(), arrange::ArrObjectSelection::ClipBlocks{made});

    // Cut at the next clip; none over a clip.
    timeline::newPatternAt(rig.body(), lane, 7680);
    // A full clip would run from 7680 to 15360, so it is cut to 2320 ticks.
    EXPECT_EQ(lane.blockAt(7681)->getClip().getLength(), 10000 - 7680);
    const int before = lane.getArrangement().size();
    // Tick 10100 lies within the clip that covers 10000 to 10960.
    timeline::newPatternAt(rig.body(), lane, 10100);
    EXPECT_EQ(lane.getArrangement().size(), before);

    // Two undos bring back the starting state, so the refused call at 10100 added no step of its
    // own.
    rig.history().undo();
    rig.history().undo();
    EXPECT_FALSE(patterns->contains(index));
    EXPECT_EQ(lane.getArrangement().size(), 1);
}

TEST_F(TimelineEdits, ClipLengthsDefaultTo3840WithoutALane)
{
    // No sequencer has id 999 here, so the fallback length applies.
    EXPECT_EQ(timeline::defaultClipLength(rig.body(), 999, 0, 7680), 3840);
    auto& sequencer = rig.addSequencer();
    EXPECT_EQ(timeline::defaultClipLength(rig.body(), sequencer.getId(), 0, 50), 120);

    timeline::insertClipAt(rig.body(), rig.sequencerLane(sequencer), 0, 960);
    EXPECT_EQ(rig.sequencerLane(sequencer).getArrangement().size(), 1);
    // Tick 77 falls inside the clip just inserted at 0, so no second one is made.
    timeline::insertClipAt(rig.body(), rig.sequencerLane(sequencer), 77, 9600);
    EXPECT_EQ(rig.sequencerLane(sequencer).getArrangement().size(), 1);
}
