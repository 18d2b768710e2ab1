/*
 * Runs the timeline's edits on curve points and clips: delete, cut, copy, paste, insert and new
 * pattern, partly by key press and partly by direct call. A test fills the rig, puts blocks or
 * points into the body's object selection or sets the caret, triggers the edit, and compares the
 * arrangement or the segment lengths. Copied clips travel as text in the editor's clipboard,
 * "ARRANGE//" followed by JSON, so a test can put its own text there. One undo that restores
 * everything, followed by one that fails, shows that an edit was a single step.
 */
#include "TimelineRig.h"

#include "arrangement/Curve.h"
#include "patterns/Pattern.h"
#include "patterns/Patterns.h"
#include "ui/pages/timeline/ClipEdits.h"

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
        auto& curve = rig.addCurve();
        // A new curve already has its first segment, so that one is set and the other seven are
        // inserted.
        curve.setSegment(0, 0.0, 0.5, 960);
        // Index -1 appends. Point i lies at i * 960, and the last one, of length 0, ends the curve
        // at 6720.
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
        // Replaces the whole selection, and the empty second argument leaves no clip selected, so
        // a following delete concerns the points alone.
        rig.body().getObjectSelection().setSelection(elements, {});
    }

    std::vector<std::int64_t> lengths(const arrange::Curve& curve)
    {
        std::vector<std::int64_t> found;
        for (int i = 0; i < curve.getNumSegments(); ++i)
            found.push_back(curve.getSegment(i).length);
        return found;
    }

    // The result tells whether the body took the key, not whether anything was deleted.
    bool pressDelete() { return rig.body().keyPressed(keyOf(rig.editor(), "edit--delete")); }

    TimelineRig rig;
};
} // namespace

TEST_F(TimelineEdits, DeletedSegmentsLeaveTheLaterPointsAtTheirTicks)
{
    auto& curve = eightSegments();
    selectPoints(curve, {3, 5, 4});
    EXPECT_TRUE(pressDelete());
    // Segment 2 takes over the lengths of the three deleted ones, 960 + 3 * 960, so the old point
    // 6 stays at 5760 although its index is now 3.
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
    // With the last point among the deleted ones, nothing after the lowest of them is kept: points
    // 0 to 4 remain, point 6 is gone as well, and point 4 gets length 0 as the new end.
    EXPECT_EQ(lengths(curve), (std::vector<std::int64_t>{960, 960, 960, 960, 0}));
}

TEST_F(TimelineEdits, TheFirstPointAloneDeletesNothing)
{
    auto& curve = eightSegments();
    rig.history().clear();
    selectPoints(curve, {0});
    pressDelete();
    EXPECT_EQ(curve.getNumSegments(), 8);
    // An edit without effect must not leave an empty step in the history.
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(TimelineEdits, SelectedClipsGoInOneStep)
{
    auto& sequencer = rig.addSequencer();
    for (std::int64_t start : {0, 3840, 7680})
        rig.addClip(sequencer, start, 960);
    auto& lane = rig.sequencerLane(sequencer);
    // Blocks are looked up by a tick inside them, here one past each start. The clip at 3840 stays
    // unselected and must survive.
    rig.body().getObjectSelection().selectClips({lane.blockAt(1), lane.blockAt(7681)});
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
    // Read before the key press, since the new pattern takes this index and it is free no longer.
    const int index = patterns->firstFreeIndex();

    // The key works on the selected lane at the caret, so both are set first.
    rig.body().setCaretPosition(0, false);
    rig.laneSelection().select(&lane.getLane(), true);
    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "arrangement--new-pattern")));
    ASSERT_TRUE(patterns->contains(index));
    EXPECT_EQ(patterns->getSelectedIndex(), index);
    auto* made = lane.blockAt(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getClip().getData(), (arrange::ClipData{index, 0, 7680}));
    EXPECT_EQ(rig.body().getObjectSelection().getClips(), arrange::ArrObjectSelection::ClipBlocks{made});

    // Cut at the next clip; none over a clip.
    timeline::newPatternAt(rig.body(), lane, 7680);
    // The clip at 10000 leaves 2320 of the 7680 ticks.
    EXPECT_EQ(lane.blockAt(7681)->getClip().getLength(), 10000 - 7680);
    const int before = lane.getArrangement().size();
    timeline::newPatternAt(rig.body(), lane, 10100);
    EXPECT_EQ(lane.getArrangement().size(), before);

    // Two undos take back all three calls, so the refused one at 10100 left no step behind.
    rig.history().undo();
    rig.history().undo();
    EXPECT_FALSE(patterns->contains(index));
    EXPECT_EQ(lane.getArrangement().size(), 1);
}

TEST_F(TimelineEdits, ClipLengthsDefaultTo3840WithoutALane)
{
    // No lane belongs to module 999, so the fixed length is used.
    EXPECT_EQ(timeline::defaultClipLength(rig.body(), 999, 0, 7680), 3840);
    auto& sequencer = rig.addSequencer();
    EXPECT_EQ(timeline::defaultClipLength(rig.body(), sequencer.getId(), 0, 50), 120);

    timeline::insertClipAt(rig.body(), rig.sequencerLane(sequencer), 0, 960);
    EXPECT_EQ(rig.sequencerLane(sequencer).getArrangement().size(), 1);
    // As long as its pattern, measured or not yet drawn.
    const auto patternLength = (std::int64_t)sequencer.getPatterns()->find(0)->lengthInTicks();
    // Keeps the next check meaningful: a pattern of 120 ticks could not be told from the short
    // default above.
    ASSERT_GT(patternLength, 120);
    EXPECT_EQ(rig.sequencerLane(sequencer).getArrangement().getClip(0).getData(),
              (arrange::ClipData{0, 960, patternLength}));
    // The sequencer has no pattern 77, so no clip is added.
    timeline::insertClipAt(rig.body(), rig.sequencerLane(sequencer), 77, 9600);
    EXPECT_EQ(rig.sequencerLane(sequencer).getArrangement().size(), 1);
}

TEST_F(TimelineEdits, CopiedClipsPasteAtTheCaretAsOneStep)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 3840, 960);
    rig.addClip(sequencer, 5760, 480);
    auto& lane = rig.sequencerLane(sequencer);
    rig.body().getObjectSelection().selectClips({lane.blockAt(3841), lane.blockAt(5761)});

    EXPECT_TRUE(rig.body().keyPressed(keyOf(rig.editor(), "edit--copy")));
    const auto& text = rig.editor().getClipboard();
    ASSERT_TRUE(text.startsWith("ARRANGE//"));
    auto json = juce::JSON::parse(text.fromFirstOccurrenceOf("//", false, false));
    ASSERT_TRUE(json.hasProperty("cells"));
    EXPECT_FALSE(json.hasProperty("curves"));
    EXPECT_EQ(json["cells"].size(), 2);
    EXPECT_EQ((int)json["cells"][0]["startTick"], 3840);

    rig.history().clear();
    // The earliest copied clip lands on the caret and the others keep their distance to it: 5760 -
    // 3840 = 1920, so the second starts at 17280.
    rig.body().setCaretPosition(15360, false);
    EXPECT_TRUE(rig.page().keyPressed(keyOf(rig.editor(), "edit--paste")));
    EXPECT_EQ(lane.getArrangement().size(), 4);
    ASSERT_NE(lane.blockAt(15361), nullptr);
    EXPECT_EQ(lane.blockAt(15361)->getClip().getLength(), 960);
    ASSERT_NE(lane.blockAt(17281), nullptr);
    EXPECT_EQ(lane.blockAt(17281)->getClip().getStart(), 17280);
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 2u);

    // Over the clips just pasted: refused, nothing changed.
    rig.page().keyPressed(keyOf(rig.editor(), "edit--paste"));
    EXPECT_EQ(lane.getArrangement().size(), 4);

    // One undo removes both pasted clips, which also shows that the refused second paste recorded
    // nothing on top of them.
    rig.history().undo();
    EXPECT_EQ(lane.getArrangement().size(), 2);
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(TimelineEdits, CutTakesTheClipsAndPastingPutsThemBack)
{
    auto& sequencer = rig.addSequencer();
    rig.addClip(sequencer, 960, 960);
    auto& lane = rig.sequencerLane(sequencer);
    rig.body().getObjectSelection().selectClips({lane.blockAt(961)});
    rig.body().keyPressed(keyOf(rig.editor(), "edit--cut"));
    EXPECT_EQ(lane.getArrangement().size(), 0);
    // Takes the tick directly, so the caret plays no part here.
    timeline::pasteAt(rig.body(), 960);
    ASSERT_EQ(lane.getArrangement().size(), 1);
    EXPECT_EQ(lane.getArrangement().getClip(0).getData(), (arrange::ClipData{0, 960, 960}));
}

TEST_F(TimelineEdits, HostilePastesChangeNothing)
{
    auto& sequencer = rig.addSequencer();
    auto& lane = rig.sequencerLane(sequencer);
    // Start and length go into the JSON as raw text, which allows values that a number type could
    // not hold or that are not JSON numbers at all.
    auto cell = [](int module, const juce::String& start, const juce::String& length)
    {
        return "{\"module\":" + juce::String(module) +
               ",\"type\":\"clip\",\"pattern\":0,\"startTick\":" + start + ",\"tickLength\":" + length + "}";
    };
    juce::StringArray many;
    // The cells are 5 ticks long and 10 apart, so none overlaps another and only their number is
    // out of bounds.
    for (int i = 0; i < 65537; ++i)
        many.add(cell(sequencer.getId(), juce::String(i * 10), "5"));

    // The last two payloads begin with a cell that would fit the empty lane, followed by 10000
    // open brackets or 17 MiB of padding. A paste that took the good part and ignored the rest
    // would show up as a clip.
    const juce::String payloads[] = {
        "{\"cells\":[" + cell(sequencer.getId() + 1000, "0", "960") + "]}", // another document's module
        "{\"cells\":[" + cell(sequencer.getId(), "0", "0") + "]}",          // no length
        "{\"cells\":[" + cell(sequencer.getId(), "0", "-5") + "]}",
        "{\"cells\":[" + cell(sequencer.getId(), "nan", "1e300") + "]}",
        "{\"cells\":[" + many.joinIntoString(",") + "]}",
        "{\"cells\":[" + cell(sequencer.getId(), "0", "960") + "]," +
            juce::String::repeatedString("[", 10000) + "}",
        "{\"cells\":[" + cell(sequencer.getId(), "0", "960") + "],\"pad\":\"" +
            juce::String::repeatedString("x", 17 * 1024 * 1024) + "\"}",
    };
    for (const auto& payload : payloads)
    {
        SCOPED_TRACE(payload.substring(0, 80));
        // The prefix is kept intact, so the refusal has to come from what follows it.
        rig.editor().getClipboard() = "ARRANGE//" + payload;
        timeline::pasteAt(rig.body(), 0);
        EXPECT_EQ(lane.getArrangement().size(), 0);
    }
}
