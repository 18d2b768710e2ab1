/*
 * Exercises copy, paste, duplicate and pattern replacement for clips and curve stretches in the
 * timeline. A test builds sequencers and curves in a TimelineRig, then either selects objects and
 * runs an edit, or puts JSON behind the ARRANGE// prefix into the editor's clipboard and pastes it
 * at a tick. The outcome is read back from the lanes, the curves, the selection and the undo
 * history. A refused paste can raise a modal alert, which takeAlert reads and closes before the
 * test goes on. Where a test proves that an edit is a single undo step, it clears the history
 * after the setup, so that a second undo must find nothing.
 */
#include "TimelineRig.h"

#include "arrangement/Curve.h"
#include "patterns/Pattern.h"
#include "ui/pages/timeline/ClipEdits.h"
#include "ui/pages/timeline/ClipTransfer.h"

using timelinerig::keyOf;
using timelinerig::TimelineRig;

namespace
{
using Elements = arrange::ArrObjectSelection::CurveElements;

/** The message of the alert that shows up within a moment, which is then closed; "" without one. */
juce::String takeAlert()
{
    // Looked up afresh on every call, because the alert may open while the message loop runs. A
    // modal component of another type counts as no alert.
    auto current = []
    { return dynamic_cast<juce::AlertWindow*>(juce::Component::getCurrentlyModalComponent()); };
    // Waits for at most 20 rounds of 10 ms and stops as soon as the alert is there. A test that
    // expects no alert therefore spends the whole 200 ms here.
    for (int i = 0; i < 20 && current() == nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);

    auto* alert = current();
    if (alert == nullptr)
        return {};

    // The message is read from a label child whose text has the form "title. message". What
    // follows the title, the full stop and the space is kept; a label without that prefix would
    // give an empty string.
    juce::String message;
    for (auto* child : alert->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            message = label->getText().fromFirstOccurrenceOf(alert->getName() + ". ", false, false);
    // Closing takes effect through the message loop, so the loop runs a little longer. Otherwise
    // the next takeAlert could still find this alert and report it again.
    alert->exitModalState(0);
    for (int i = 0; i < 5; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil(10);
    return message;
}

// Copies the segments by value, so a list taken before a paste stays as it was and can be compared
// with the curve afterwards.
std::vector<arrange::CurveSegment> segmentsOf(const arrange::Curve& curve)
{
    std::vector<arrange::CurveSegment> found;
    for (int i = 0; i < curve.getNumSegments(); ++i)
        found.push_back(curve.getSegment(i));
    return found;
}

// Start ticks along the timeline, which show where points landed, whereas the segments themselves
// hold lengths.
std::vector<std::int64_t> ticksOf(const arrange::Curve& curve)
{
    std::vector<std::int64_t> found;
    for (int i = 0; i < curve.getNumSegments(); ++i)
        found.push_back(curve.getSegmentTick(i));
    return found;
}

class ClipTransfer : public editorrig::WindowTest
{
protected:
    /** Points every 960 ticks, values i / 10, the last at 7 × 960. */
    arrange::Curve& eightSegments()
    {
        // A new curve already has segment 0, so that one is overwritten and the other seven are
        // appended.
        auto& curve = rig.addCurve();
        curve.setSegment(0, 0.0, 0.5, 960);
        // Index -1 appends at the end. The last point gets length 0 because nothing follows it;
        // the seven before it span 7 × 960 = 6720 ticks.
        for (int i = 1; i < 8; ++i)
            curve.insertSegment(-1, i / 10.0, 0.5, i < 7 ? 960 : 0);
        // Listeners are told once, after all eight points are in place, so the lane is not updated
        // for a half-built curve.
        curve.Broadcaster::broadcast();
        return curve;
    }

    // The prefix marks the clipboard text as arrangement data, in the same form that copySelection
    // writes.
    void setClipboard(const juce::String& json) { rig.editor().getClipboard() = "ARRANGE//" + json; }

    // Builds one entry of the "curves" array. The end value is the value at the tick where the
    // last segment stops, which no segment's start gives; its default of 0.3 is what the splice
    // test looks for.
    static juce::String extractJson(int id, std::int64_t position, const juce::String& segments,
                                    double end = 0.3)
    {
        return "{\"id\":" + juce::String(id) + ",\"position\":" + juce::String(position) +
               ",\"end\":" + juce::String(end) + ",\"segments\":[" + segments + "]}";
    }

    // Two segments of 240 ticks, 480 in total. Pasted between two points they add three points:
    // the two starts and one for the end value.
    static juce::String twoQuarterSegments()
    {
        return "{\"start\":0.9,\"curvature\":0.5,\"length\":240},{\"start\":0.8,\"curvature\":0.5,\"length\":"
               "240}";
    }

    TimelineRig rig;
};
} // namespace

TEST_F(ClipTransfer, CopyWritesCellsAndCurvesLeavingEmptyArraysOut)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 1920, 960);
    auto& curve = eightSegments();
    // The clip starts at 1920, so tick 1921 lies just inside it. The other tests look up blocks
    // one tick after the start in the same way.
    auto* block = rig.sequencerLane(sequencer).blockAt(1921);
    // Each element holds the curve's id, a kind and an index; kind 1 is a point. Point 3 is left
    // out on purpose, to show that the copy fills the gap.
    const Elements points{{curve.getId(), 1, 2}, {curve.getId(), 1, 4}};

    struct Case
    {
        const char* name;
        Elements elements;
        bool clip, hasCells, hasCurves;
    };
    const Case cases[] = {{"clip only", {}, true, true, false},
                          {"points only", points, false, false, true},
                          {"both", points, true, true, true}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Emptied before each case, so text left by the case before cannot satisfy the checks.
        rig.editor().getClipboard() = {};
        rig.body().getObjectSelection().setSelection(c.elements,
                                                     c.clip ? arrange::ArrObjectSelection::ClipBlocks{block}
                                                            : arrange::ArrObjectSelection::ClipBlocks{});
        // A selection without clips must leave out "cells", and one without points must leave out
        // "curves", instead of writing empty arrays.
        timeline::copySelection(rig.body());

        const auto& text = rig.editor().getClipboard();
        ASSERT_TRUE(text.startsWith("ARRANGE//"));
        const auto json = juce::JSON::parse(text.fromFirstOccurrenceOf("//", false, false));
        EXPECT_EQ(json.hasProperty("cells"), c.hasCells);
        EXPECT_EQ(json.hasProperty("curves"), c.hasCurves);
        if (c.hasCurves)
        {
            // Points 2 and 4 take every segment from 2 to 4 and the value of point 5 as their end.
            const auto extract = json["curves"][0];
            EXPECT_EQ((int)extract["id"], curve.getId());
            // Point 2 starts at 2 × 960 = 1920, and the extract keeps that tick as its position.
            EXPECT_EQ((int)extract["position"], 1920);
            EXPECT_DOUBLE_EQ((double)extract["end"], 0.5);
            ASSERT_EQ(extract["segments"].size(), 3);
            // Entry 1 of the extract is segment 3 of the curve, which starts at 3 / 10 = 0.3.
            EXPECT_DOUBLE_EQ((double)extract["segments"][1]["start"], 0.3);
            EXPECT_EQ((int)extract["segments"][2]["length"], 960);
        }
    }

    // An empty selection leaves the clipboard alone.
    rig.body().getObjectSelection().setSelection({}, {});
    rig.editor().getClipboard() = "kept";
    timeline::copySelection(rig.body());
    EXPECT_EQ(rig.editor().getClipboard(), "kept");
}

TEST_F(ClipTransfer, APastedCurveStretchIsSplicedInAndSelected)
{
    auto& curve = eightSegments();
    rig.history().clear();
    // The position 5000 in the extract is not where the stretch lands; the tick given to pasteAt
    // decides that.
    setClipboard("{\"curves\":[" + extractJson(curve.getId(), 5000, twoQuarterSegments()) + "]}");

    timeline::pasteAt(rig.body(), 240);
    // The segment from 0 to 960 is cut at 240. The stretch fills 240 to 720, its end point covers
    // the rest up to 960, and the later points keep their ticks, which makes 8 + 3 = 11 points.
    EXPECT_EQ(ticksOf(curve),
              (std::vector<std::int64_t>{0, 240, 480, 720, 960, 1920, 2880, 3840, 4800, 5760, 6720}));
    const auto segments = segmentsOf(curve);
    EXPECT_DOUBLE_EQ(segments[1].start, 0.9);
    EXPECT_DOUBLE_EQ(segments[2].start, 0.8);
    EXPECT_DOUBLE_EQ(segments[3].start, 0.3); // the stretch's end value carries on to the old next point
    EXPECT_DOUBLE_EQ(segments[4].start, 0.1);
    // The new selection holds points 1 and 2 and their segments. The end point at 720 stays
    // unselected.
    EXPECT_EQ(
        rig.body().getObjectSelection().getCurveElements(),
        (Elements{
            {curve.getId(), 1, 1}, {curve.getId(), 2, 1}, {curve.getId(), 1, 2}, {curve.getId(), 2, 2}}));

    // One undo brings back the eight points and the second finds nothing, so the splice was a
    // single step.
    rig.history().undo();
    EXPECT_EQ(curve.getNumSegments(), 8);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(ClipTransfer, ACurveStretchMayTouchNodesButNotCoverThem)
{
    auto& curve = eightSegments();
    const auto before = segmentsOf(curve);
    // 480 ticks long: from 720 it would cover the node at 960.
    setClipboard("{\"curves\":[" + extractJson(curve.getId(), 0, twoQuarterSegments()) + "]}");
    // 720 + 480 = 1200, so the node at 960 would fall inside the stretch.
    timeline::pasteAt(rig.body(), 720);
    EXPECT_EQ(takeAlert(), "Curve cannot be pasted here because it would overlap existing curve nodes.");
    // The refusal has to come before anything is changed, so not one segment may differ.
    EXPECT_EQ(segmentsOf(curve), before);

    // Exactly from one node to the next: allowed.
    setClipboard("{\"curves\":[" +
                 extractJson(curve.getId(), 0,
                             "{\"start\":0.9,\"curvature\":0.5,\"length\":480},"
                             "{\"start\":0.8,\"curvature\":0.5,\"length\":480}") +
                 "]}");
    timeline::pasteAt(rig.body(), 960);
    EXPECT_EQ(takeAlert(), "");
    // Two points are added here and not three, because the stretch ends exactly on the node at
    // 1920 and needs no end point of its own. Tick 1440 has index 3 since the old node at 960
    // stays beside the pasted one.
    EXPECT_EQ(curve.getNumSegments(), 10);
    EXPECT_EQ(curve.getSegmentTick(3), 1440);
    EXPECT_EQ(curve.getSegmentTick(4), 1920);

    // Past the last point: the curve is stretched and ends on the stretch's end value with length 0.
    setClipboard("{\"curves\":[" + extractJson(curve.getId(), 0, twoQuarterSegments(), 0.25) + "]}");
    timeline::pasteAt(rig.body(), 9600);
    const auto last = curve.getNumSegments() - 1;
    // The curve ended at 6720 before this paste, so its former last point has to reach over the
    // gap to 9600 first.
    EXPECT_EQ(curve.getSegmentTick(last), 9600 + 480);
    EXPECT_EQ(curve.getSegment(last).length, 0);
    EXPECT_DOUBLE_EQ(curve.getSegment(last).start, 0.25);
}

TEST_F(ClipTransfer, OneCurveGoesToTheHoveredLaneTwoToTheirOwn)
{
    auto& a = eightSegments();
    auto& b = eightSegments();
    auto& c = eightSegments();
    const auto one = extractJson(a.getId(), 0, twoQuarterSegments());
    // The extract names curve a, while the pointer is over b. With one curve on the clipboard the
    // hovered lane wins over the id.
    rig.body().setHoveredLane(&rig.curveLane(b));

    setClipboard("{\"curves\":[" + one + "]}");
    timeline::pasteAt(rig.body(), 240);
    EXPECT_EQ(a.getNumSegments(), 8);
    EXPECT_EQ(b.getNumSegments(), 11);

    // With two curves the ids decide. The lane of b is still hovered, yet b keeps its 11 points
    // while a and c each go from 8 to 11.
    setClipboard("{\"curves\":[" + one + "," + extractJson(c.getId(), 0, twoQuarterSegments()) + "]}");
    timeline::pasteAt(rig.body(), 240);
    EXPECT_EQ(a.getNumSegments(), 11);
    EXPECT_EQ(b.getNumSegments(), 11);
    EXPECT_EQ(c.getNumSegments(), 11);
}

TEST_F(ClipTransfer, CellsWithoutTicksFollowEachOtherFromTheCaret)
{
    auto& sequencer = rig.addSequencer();
    auto& lane = rig.sequencerLane(sequencer);
    // The cells below carry no length, so the expected positions are worked out from the length of
    // pattern 0 itself.
    const auto length = (std::int64_t)sequencer.getPatterns()->find(0)->lengthInTicks();
    ASSERT_GT(length, 0);
    const juce::String cell =
        "{\"module\":" + juce::String(sequencer.getId()) + ",\"type\":\"clip\",\"pattern\":0}";
    setClipboard("{\"cells\":[" + cell + "," + cell + "," + cell + "]}");
    rig.body().setCaretPosition(3840, false);

    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "edit--paste")));
    ASSERT_EQ(lane.getArrangement().size(), 3);
    for (int i = 0; i < 3; ++i)
    {
        auto* block = lane.blockAt(3840 + i * length + 1);
        ASSERT_NE(block, nullptr);
        // Clip i starts at 3840 + i × length, which is where the clip before it ends, so the three
        // lie end to end.
        EXPECT_EQ(block->getClip().getData(), (arrange::ClipData{0, 3840 + i * length, length}));
    }
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 3u);
}

TEST_F(ClipTransfer, ClipsMayTouchButNotOverlapOnPaste)
{
    auto& sequencer = rig.addSequencer();
    auto& lane = rig.sequencerLane(sequencer);
    // This clip covers 3840 to 4800. The pasted one is also 960 long, so from 3000 it would reach
    // 3960 and overlap.
    rig.addClip(sequencer, 3840, 960);
    const juce::String cell = "{\"module\":" + juce::String(sequencer.getId()) +
                              ",\"type\":\"clip\",\"pattern\":0,\"startTick\":0,\"tickLength\":960}";
    setClipboard("{\"cells\":[" + cell + "]}");

    timeline::pasteAt(rig.body(), 3000);
    EXPECT_EQ(takeAlert(), "Clips cannot be pasted here because it would overlap existing clips.");
    EXPECT_EQ(lane.getArrangement().size(), 1);

    // 2880 + 960 ends exactly at 3840, and 4800 is the tick where the existing clip ends. Shared
    // borders do not count as an overlap.
    for (std::int64_t touching : {2880, 4800})
    {
        timeline::pasteAt(rig.body(), touching);
        EXPECT_EQ(takeAlert(), "");
    }
    EXPECT_EQ(lane.getArrangement().size(), 3);
}

TEST_F(ClipTransfer, DuplicateLandsRightAfterTheSelection)
{
    auto& sequencer = rig.addSequencer();
    auto& lane = rig.sequencerLane(sequencer);
    rig.addClip(sequencer, 3840, 3840); // bar 2
    rig.addClip(sequencer, 7680, 1920); // into bar 3
    rig.addClip(sequencer, 9600, 1920); // to the end of bar 3
    rig.body().selectAll();
    rig.history().clear();

    EXPECT_TRUE(rig.body().keyPressed(keyOf(rig.editor(), "edit--duplicate")));
    ASSERT_EQ(lane.getArrangement().size(), 6);
    // The selection runs from 3840 to 11520, so the copies move by 7680 ticks: 3840 goes to 11520,
    // 7680 to 15360 and 9600 to 17280.
    EXPECT_EQ(lane.blockAt(11521)->getClip().getData(), (arrange::ClipData{0, 11520, 3840}));
    EXPECT_EQ(lane.blockAt(17281)->getClip().getData(), (arrange::ClipData{0, 17280, 1920}));
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 3u);
    // The selection moves to the copies, so duplicating again would continue from them.
    EXPECT_EQ(rig.body().getObjectSelection().getClips().count(lane.blockAt(11521)), 1u);

    rig.history().undo();
    EXPECT_EQ(lane.getArrangement().size(), 3);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(ClipTransfer, ConvertingAliasesMakesOneCopyForTheSelectedClips)
{
    auto& sequencer = rig.addSequencer();
    auto* patterns = sequencer.getPatterns();
    // Patterns 0 to 3 exist after this, so the copy made by the command is expected at index 4.
    for (int i = 1; i < 4; ++i)
        patterns->addPattern(i);
    // Four clips share pattern 2 and the first three are selected below. The fourth shows that an
    // alias outside the selection is left alone.
    for (std::int64_t start : {0, 3840, 7680, 11520})
        rig.addClip(sequencer, start, 960, 2);
    auto& lane = rig.sequencerLane(sequencer);
    rig.body().getObjectSelection().selectClips({lane.blockAt(1), lane.blockAt(3841), lane.blockAt(7681)});
    rig.history().clear();

    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "arrangement--convert-alias-to-new-pattern")));
    ASSERT_TRUE(patterns->contains(4));
    // Three clips are converted but one pattern is made, so the selected clips remain aliases of
    // each other.
    EXPECT_FALSE(patterns->contains(5));
    for (std::int64_t start : {0, 3840, 7680})
        EXPECT_EQ(lane.blockAt(start + 1)->getClip().getPatternId(), 4);
    EXPECT_EQ(lane.blockAt(11521)->getClip().getPatternId(), 2);
    EXPECT_EQ(patterns->getSelectedIndex(), 4);
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 3u);

    // Creating the pattern and moving the clips to it are undone together.
    rig.history().undo();
    EXPECT_FALSE(patterns->contains(4));
    EXPECT_EQ(lane.blockAt(1)->getClip().getPatternId(), 2);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(ClipTransfer, ReplacingThePatternOfTheSelectedClips)
{
    auto& sequencer = rig.addSequencer();
    auto* patterns = sequencer.getPatterns();
    patterns->addPattern(1);
    rig.addClip(sequencer, 0, 960);
    rig.addClip(sequencer, 3840, 960);
    rig.addClip(sequencer, 7680, 960);
    auto& lane = rig.sequencerLane(sequencer);
    rig.body().getObjectSelection().selectClips({lane.blockAt(1), lane.blockAt(3841)});

    // The lane names the sequencer whose pattern is chosen; the clips that change are the selected
    // ones, so the third clip keeps pattern 0.
    timeline::replacePattern(rig.body(), lane, 1);
    EXPECT_EQ(lane.blockAt(1)->getClip().getPatternId(), 1);
    EXPECT_EQ(lane.blockAt(3841)->getClip().getPatternId(), 1);
    EXPECT_EQ(lane.blockAt(7681)->getClip().getPatternId(), 0);
    EXPECT_EQ(patterns->getSelectedIndex(), 1);
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 2u);

    // Patterns 0 and 1 exist, so the new one gets index 2. The clips are still selected from the
    // replacement before.
    timeline::replaceWithNewPattern(rig.body(), lane);
    ASSERT_TRUE(patterns->contains(2));
    EXPECT_EQ(lane.blockAt(1)->getClip().getPatternId(), 2);
    EXPECT_EQ(patterns->getSelectedIndex(), 2);

    // Takes back the new pattern but not the earlier replacement, so the clips return to pattern 1
    // and not to 0.
    rig.history().undo();
    EXPECT_FALSE(patterns->contains(2));
    EXPECT_EQ(lane.blockAt(1)->getClip().getPatternId(), 1);
}

TEST_F(ClipTransfer, HostileCurvesAreClampedOrRefused)
{
    auto& curve = eightSegments();
    const auto before = segmentsOf(curve);
    juce::StringArray manySegments, manyCurves;
    for (int i = 0; i < 70000; ++i)
        manySegments.add("{\"start\":0.5,\"curvature\":0.5,\"length\":0}");
    for (int i = 0; i < 1025; ++i)
        manyCurves.add(extractJson(curve.getId(), 0, "{\"start\":0.5,\"curvature\":0.5,\"length\":0}"));

    // Each entry must be turned down as a whole and without an alert: an unknown curve id, 70000
    // segments, 1025 curves and a length far beyond what a 64-bit tick can hold.
    const juce::String refused[] = {
        extractJson(curve.getId() + 1000, 0, twoQuarterSegments()), // no such curve here
        extractJson(curve.getId(), 0, manySegments.joinIntoString(",")),
        manyCurves.joinIntoString(","),
        extractJson(curve.getId(), 0, "{\"start\":0.5,\"curvature\":0.5,\"length\":1e300}"),
    };
    for (const auto& curves : refused)
    {
        // Shortened because the list of 70000 segments would flood the trace of a failure.
        SCOPED_TRACE(curves.substring(0, 80));
        setClipboard("{\"curves\":[" + curves + "]}");
        timeline::pasteAt(rig.body(), 240);
        EXPECT_EQ(takeAlert(), "");
        EXPECT_EQ(segmentsOf(curve), before);
    }

    // Values out of range are clamped and the paste still goes ahead: start 7 becomes 1.0 and -1
    // becomes 0.0, curvature -3 becomes 0.001 and 9 becomes 0.999, and the end value 55 becomes
    // 1.0.
    setClipboard("{\"curves\":[" +
                 extractJson(curve.getId(), 0,
                             "{\"start\":7,\"curvature\":-3,\"length\":100},"
                             "{\"start\":-1,\"curvature\":9,\"length\":100}",
                             55.0) +
                 "]}");
    timeline::pasteAt(rig.body(), 240);
    const auto segments = segmentsOf(curve);
    ASSERT_EQ(segments.size(), 11u);
    EXPECT_EQ(segments[1], (arrange::CurveSegment{1.0, 0.001, 100}));
    EXPECT_EQ(segments[2], (arrange::CurveSegment{0.0, 0.999, 100}));
    EXPECT_DOUBLE_EQ(segments[3].start, 1.0);
}

TEST_F(ClipTransfer, TheLaneAreaCarriesTheEditsAsItsOwnOperations)
{
    auto& sequencer = rig.addSequencer();
    auto& lane = rig.sequencerLane(sequencer);
    rig.addClip(sequencer, 0, 960);
    rig.addClip(sequencer, 4800, 960);
    auto& body = rig.body();

    body.getObjectSelection().selectClips({lane.blockAt(1)});
    // The cells carry the clip's own ticks. Changing the start to 1920 before the paste puts the
    // copy there, without any caret or pointer.
    auto cells = body.selectionToCells();
    ASSERT_EQ(cells.cells.size(), 1u);
    *cells.cells[0].startTick = 1920;
    EXPECT_TRUE(body.pasteArrangeData(cells, false));
    ASSERT_NE(lane.blockAt(1921), nullptr);
    EXPECT_EQ(body.getObjectSelection().getClips().count(lane.blockAt(1921)), 1u);

    // A cell without ticks takes its pattern's length; the wanted length is cut at the next clip.
    pattern::CellUpdate bare;
    bare.module = sequencer.getId();
    bare.type = pattern::CellUpdate::clip;
    bare.pattern = 0;
    const auto completed = body.completeDroppedCells({bare});
    ASSERT_EQ(completed.size(), 1u);
    EXPECT_EQ(completed[0].startTick, std::optional<std::int64_t>(0));
    EXPECT_GT(*completed[0].tickLength, 0);
    // The next clip starts at 4800, so of the 7680 ticks wanted from 3840 on, 4800 - 3840 = 960
    // are left.
    EXPECT_EQ(body.defaultClipLength(sequencer.getId(), 3840, 7680), 960);

    body.newPatternAt(lane, 9600);
    ASSERT_NE(lane.blockAt(9601), nullptr);
    EXPECT_EQ(lane.blockAt(9601)->getClip().getLength(), 7680);

    body.selectAll();
    body.copySelection();
    // The originals go first, which leaves the lane empty for the paste; the copied cells live on
    // in the clipboard.
    body.deleteSelection();
    EXPECT_EQ(lane.getArrangement().size(), 0);
    body.pasteAt(960);
    // The four clips began at 0, 1920, 4800 and 9600. Pasting at 960 puts the earliest one there,
    // and tick 961 finds it.
    EXPECT_EQ(lane.getArrangement().size(), 4);
    EXPECT_NE(lane.blockAt(961), nullptr);
}

TEST_F(ClipTransfer, APasteByKeyGoesToTheLaneUnderThePointerNotTheOnePressedLast)
{
    auto& a = eightSegments();
    auto& b = eightSegments();
    setClipboard("{\"curves\":[" + extractJson(a.getId(), 0, twoQuarterSegments()) + "]}");

    // Pressed on a, then moved over b without a press.
    rig.click(rig.pointIn(rig.curveLane(a), 100));
    const auto over = rig.pointIn(rig.curveLane(b), 100);
    // Moved with no button held, so b is hovered while a remains the lane that was pressed last.
    rig.body().mouseMove(timelinerig::mouseAt(rig.body(), over, over, {}));

    rig.body().setCaretPosition(240, false);
    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "edit--paste")));
    // The extract carries the id of a and a was pressed, so points appearing in b can only come
    // from the hovered lane.
    EXPECT_EQ(a.getNumSegments(), 8);
    EXPECT_EQ(b.getNumSegments(), 11);
}
