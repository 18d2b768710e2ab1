/*
 * Takes the timeline body through drags of clips, both those described by JSON from elsewhere and
 * its own selected ones. A test builds a description, places it over the lane with at() or
 * dragOwn(), and enters the body; it then reads the drop state, which holds the delta, the copy
 * flag, the validity, the cells and the ghost. itemDropped() or itemDragExit() ends that state, so
 * a pointer to it must not be used afterwards. Where undo matters, the history is cleared after
 * the setup, so that one undo followed by a failing one proves a single step.
 */
#include "TimelineRig.h"

#include "patch/settings/ArrangerSettings.h"
#include "patterns/Pattern.h"
#include "ui/pages/timeline/ClipTransfer.h"
#include "ui/pages/timeline/DropHelper.h"
#include "values/attributes/AttrString.h"

using timelinerig::TimelineRig;

namespace
{
using Details = juce::DragAndDropTarget::SourceDetails;

class ClipDrop : public editorrig::WindowTest
{
protected:
    // The sequencer and the lane are references into the rig, so the rig has to be declared, and
    // thereby built, before them.
    ClipDrop() : sequencer(rig.addSequencer()), lane(rig.sequencerLane(sequencer))
    {
        window.setSize(1000, 600);
        window.addAndMakeVisible(rig.page());
    }

    // The current modifiers are static in JUCE, so a Shift set by one test would otherwise still
    // be held in the next.
    ~ClipDrop() override { juce::ModifierKeys::currentModifiers = {}; }

    juce::String cellsJson(std::initializer_list<pattern::CellUpdate> cells)
    {
        pattern::ClipSet set;
        set.cells = cells;
        return pattern::cellsToJson(set);
    }

    // A cell of pattern 0 with no start tick, so the drop position decides where it goes. Without
    // a length it takes the length of its pattern.
    pattern::CellUpdate cell(std::optional<std::int64_t> length = std::nullopt)
    {
        pattern::CellUpdate c;
        c.module = sequencer.getId();
        c.pattern = 0;
        c.tickLength = length;
        return c;
    }

    // A null source stands for a drag from outside the body; the body's own drags pass the body
    // itself.
    Details at(const juce::String& description, std::int64_t tick, juce::Component* source = nullptr)
    {
        return Details(description, source, rig.pointIn(lane, tick));
    }

    // Sorted by start, so the comparisons don't depend on the order in which clips were added.
    std::vector<arrange::ClipData> clips() { return lane.getArrangement().getClipsByStart(); }

    /** Where the pointer is over the lane when the dragged clips have moved by the ticks since the drag
        began (the drag begins 5 px to the right of the press). */
    juce::Point<int> ownPoint(std::int64_t pressTick, std::int64_t byTicks)
    {
        return rig.pointIn(lane, pressTick + byTicks) + juce::Point<int>(5, 0);
    }

    /** The selected clips pressed at the tick and dragged by the ticks, entering the body as its own drag. */
    Details dragOwn(std::int64_t fromTick, std::int64_t byTicks)
    {
        const auto from = rig.pointIn(lane, fromTick);
        rig.press(from);
        const auto to = ownPoint(fromTick, byTicks);
        // Five pixels are enough to turn the press into a move, while two are not. ownPoint() adds
        // the same five, so the delta comes out as byTicks before any snapping or limit.
        rig.drag(from, from + juce::Point<int>(5, 0));
        EXPECT_EQ(&rig.body().getCurrentTool(), &rig.body().getTool(Body::ToolKind::clipMove));
        // The mouse gesture ends where it began; from here the test calls the drop target's
        // methods itself.
        rig.release(from, from);
        Details d(timeline::clipDragDescription(rig.body()), &rig.body(), to);
        rig.body().itemDragEnter(d);
        return d;
    }

    /** The drag container the page sits in, as the editor window is. */
    struct DragWindow : juce::Component, juce::DragAndDropContainer
    {
    };

    TimelineRig rig;
    StepSequencerOperator& sequencer;
    StepSeqLaneComp& lane;
    // Declared last and so destroyed first, while the rig's page, which it shows but does not own,
    // still exists.
    DragWindow window;
};
} // namespace

TEST_F(ClipDrop, CellsWithoutPositionsLieEndToEndFromTheDrop)
{
    const auto length = (std::int64_t)sequencer.getPatterns()->find(0)->lengthInTicks();
    const auto d = at(cellsJson({cell(), cell(), cell()}), 7680);
    rig.history().clear();

    ASSERT_TRUE(rig.body().isInterestedInDragSource(d));
    rig.body().itemDragEnter(d);
    auto* drop = rig.body().getDropState();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->copy);
    EXPECT_TRUE(drop->ghost->isValid());
    EXPECT_EQ(drop->ghost->getParentComponent(), &rig.body().getClipArea());
    // The width is the difference of two positions, not the position of the length, so the view's
    // offset cancels out and the right edge is rounded like any other tick.
    EXPECT_EQ(drop->ghost->getBounds(),
              juce::Rectangle<int>(rig.body().tickToX(7680), lane.getY(),
                                   rig.body().tickToX(7680 + 3 * length) - rig.body().tickToX(7680),
                                   lane.getHeight()));

    rig.body().itemDropped(d);
    EXPECT_EQ(rig.body().getDropState(), nullptr);
    EXPECT_EQ(rig.body().getHeldCount(), 0);
    // Each clip starts where the one before ends: 7680, then one and two pattern lengths later.
    EXPECT_EQ(clips(), (std::vector<arrange::ClipData>{
                           {0, 7680, length}, {0, 7680 + length, length}, {0, 7680 + 2 * length, length}}));
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 3u);
    rig.history().undo();
    EXPECT_TRUE(clips().empty());
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(ClipDrop, NewClipsAreCutAtTheNextClipAndMayNotOverlapIt)
{
    // A coarser grid would snap ticks such as 4750 and 4850 to its lines.
    rig.editor().getServices().arrangerSettings.setQuantize(14); // one tick
    // The pointer has whole pixels only, so the view must be zoomed in far enough for each tick
    // below to come back exactly.
    rig.body().getZoom().setZoom(10.0, true);
    rig.addClip(sequencer, 4800, 960);
    const auto description = cellsJson({cell(3840)});

    struct Case
    {
        std::int64_t tick;
        bool valid;
        std::int64_t length;
    };
    // The clip in the way covers 4800 up to but not including 5760. From 2880 there is room for
    // 1920 of the 3840 ticks, and from 4750 for 50. The tick 4850 lies inside the clip, so the
    // drop is refused and the length stays uncut; 5760 is free again.
    const Case cases[] = {{2880, true, 1920}, {4750, true, 50}, {4850, false, 3840}, {5760, true, 3840}};

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.tick);
        rig.history().clear();
        const auto d = at(description, c.tick);
        rig.body().itemDragEnter(d);
        auto* drop = rig.body().getDropState();
        ASSERT_NE(drop, nullptr);
        EXPECT_EQ(drop->valid, c.valid);
        EXPECT_EQ(drop->ghost->isValid(), c.valid);
        EXPECT_EQ(*drop->currentCells[0].startTick, c.tick);
        EXPECT_EQ(*drop->currentCells[0].tickLength, c.length);

        const auto before = clips();
        rig.body().itemDropped(d);
        if (c.valid)
        {
            EXPECT_EQ(clips().size(), before.size() + 1);
            // Puts the lane back, so the next case meets the same single clip.
            rig.history().undo();
        }
        EXPECT_EQ(clips(), before);
        EXPECT_FALSE(rig.history().undo());
    }
}

TEST_F(ClipDrop, OwnClipsMoveAndWithAModifierAreCopied)
{
    rig.addClip(sequencer, 3840, 960);
    rig.addClip(sequencer, 7680, 960);
    rig.body().getObjectSelection().selectClips({lane.blockAt(3841), lane.blockAt(7681)});
    rig.history().clear();

    // Moved by a bar: the second clip lands where the first was dragged from its own place.
    auto d = dragOwn(3840 + 480, 3840);
    auto* drop = rig.body().getDropState();
    ASSERT_NE(drop, nullptr);
    EXPECT_TRUE(drop->fromSelf);
    EXPECT_FALSE(drop->copy);
    EXPECT_EQ(drop->delta, 3840);
    // The dragged clips are no obstacle to each other in a move, as both leave their places.
    EXPECT_TRUE(drop->valid);

    // A modifier copies; letting go moves again.
    rig.body().modifierKeysChanged(juce::ModifierKeys::ctrlModifier);
    // The state is updated in place, so the pointer taken after entering still holds.
    EXPECT_TRUE(drop->copy);
    EXPECT_FALSE(drop->valid); // copies would overlap the clip at 7680
    rig.body().modifierKeysChanged({});
    EXPECT_FALSE(drop->copy);
    EXPECT_TRUE(drop->valid);

    rig.body().itemDropped(d);
    EXPECT_EQ(clips(), (std::vector<arrange::ClipData>{{0, 7680, 960}, {0, 11520, 960}}));
    EXPECT_EQ(rig.body().getObjectSelection().getClips().size(), 2u);
    rig.history().undo();
    EXPECT_EQ(clips(), (std::vector<arrange::ClipData>{{0, 3840, 960}, {0, 7680, 960}}));
    EXPECT_FALSE(rig.history().undo());

    // Copied two bars on with Shift held from the start.
    rig.body().getObjectSelection().selectClips({lane.blockAt(3841), lane.blockAt(7681)});
    // Set before the drag enters the body, so the copy flag is right from the start without a call
    // to modifierKeysChanged().
    juce::ModifierKeys::currentModifiers = juce::ModifierKeys::shiftModifier;
    d = dragOwn(3840 + 480, 7680);
    EXPECT_TRUE(rig.body().getDropState()->copy);
    rig.body().itemDropped(d);
    EXPECT_EQ(clips().size(), 4u);
    // The copies start at 11520 and 15360, behind the originals at 3840 and 7680, so index 2 is
    // the first copy.
    EXPECT_EQ(clips()[2], (arrange::ClipData{0, 11520, 960}));
}

TEST_F(ClipDrop, OwnClipsNeverGoBeforeTickZeroNorOverOtherClips)
{
    rig.addClip(sequencer, 3840, 960);
    rig.addClip(sequencer, 7680, 960);
    rig.addClip(sequencer, 15360, 960); // not dragged
    rig.body().getObjectSelection().selectClips({lane.blockAt(3841), lane.blockAt(7681)});

    const auto d = dragOwn(7680 + 480, -7680);
    auto* drop = rig.body().getDropState();
    ASSERT_NE(drop, nullptr);
    // The earliest selected clip sets the limit, not the pressed one: the clip at 3840 can go back
    // by 3840 only, though the pressed one at 7680 had room for the full way.
    EXPECT_EQ(drop->delta, -3840);

    // By 3840 the clips reach 7680 and 11520, which are free or their own. By 7680 the second
    // would land on the clip at 15360 that is not dragged.
    for (std::int64_t by : {3840, 7680})
    {
        Details over(d.description, &rig.body(), ownPoint(7680 + 480, by));
        rig.body().itemDragMove(over);
        EXPECT_EQ(drop->valid, by == 3840) << by;
    }

    rig.body().itemDragExit(d);
    EXPECT_EQ(rig.body().getDropState(), nullptr);
    EXPECT_EQ(rig.body().getHeldCount(), 0);
    EXPECT_EQ(clips().size(), 3u);
}

TEST_F(ClipDrop, AClipOffTheGridKeepsItsOffsetOrSnapsWhicheverIsNearer)
{
    rig.editor().getServices().arrangerSettings.setQuantize(3); // 960
    rig.addClip(sequencer, 3850, 480);
    rig.body().getObjectSelection().selectClips({lane.blockAt(3851)});

    // 48 ticks a pixel: 960 + 10 keeps the offset, 960 - 48 snaps onto the grid.
    auto d = dragOwn(3850 + 240, 960);
    EXPECT_EQ(rig.body().getDropState()->delta, 960);
    rig.body().itemDragExit(d);

    rig.body().getObjectSelection().selectClips({lane.blockAt(3851)});
    d = dragOwn(3850 + 240, 960 - 48);
    // The pointer asks for 3850 + 912 = 4762. The grid line at 4800 is 38 ticks away and the place
    // with the old offset, 4810, is 48, so the line wins and the delta is 950.
    EXPECT_EQ(rig.body().getDropState()->delta, 4800 - 3850);
    rig.body().itemDragExit(d);
}

TEST_F(ClipDrop, TheDragOfSelectedClipsCarriesTheirCellsByStart)
{
    sequencer.getPatterns()->find(0)->name()->setValue("Verse");
    // The later clip is added and selected first, so the order found in the JSON can only come
    // from the start ticks.
    rig.addClip(sequencer, 7680, 960);
    rig.addClip(sequencer, 960, 480);
    rig.body().getObjectSelection().selectClips({lane.blockAt(7681)});
    EXPECT_EQ(timeline::clipDragBadgeText(rig.body()), "Verse");

    rig.body().getObjectSelection().selectClips({lane.blockAt(7681), lane.blockAt(961)});
    // A single clip shows its pattern's name, several show their number.
    EXPECT_EQ(timeline::clipDragBadgeText(rig.body()), "2");
    const auto json = juce::JSON::parse(timeline::clipDragDescription(rig.body()));
    ASSERT_EQ(json["cells"].size(), 2);
    EXPECT_EQ((int)json["cells"][0]["startTick"], 960);
    EXPECT_EQ((int)json["cells"][1]["startTick"], 7680);
    EXPECT_EQ(json["cells"][0]["type"].toString(), "clip");
    EXPECT_EQ(json["cells"][0]["patternType"].toString(), sequencer.getPatterns()->find(0)->getTypeName());
    EXPECT_TRUE(json["cells"][0]["patternData"].toString().isNotEmpty());
    EXPECT_FALSE(json.hasProperty("curves"));

    // A press released within 2 px hands nothing on and changes nothing.
    const auto p = rig.pointIn(lane, 7680 + 480);
    rig.press(p);
    rig.drag(p, p + juce::Point<int>(2, 0));
    EXPECT_EQ(&rig.body().getCurrentTool(), &rig.body().getTool(Body::ToolKind::clip));
    rig.release(p, p);
    EXPECT_EQ(clips().size(), 2u);
}

TEST_F(ClipDrop, ForeignOrOversizedDescriptionsAreIgnored)
{
    pattern::CellUpdate foreign = cell(960);
    foreign.module = sequencer.getId() + 1000;
    juce::StringArray many;
    // One cell more than the limit, each naming an existing module and pattern, so that it is the
    // number that gets the description refused.
    for (size_t i = 0; i < timeline::maxTransferCells + 1; ++i)
        many.add("{\"module\":" + juce::String(sequencer.getId()) + ",\"type\":\"clip\",\"pattern\":0}");

    const juce::String descriptions[] = {cellsJson({foreign}),
                                         "{\"cells\":[" + many.joinIntoString(",") + "]}", "not json", ""};
    for (const auto& description : descriptions)
    {
        SCOPED_TRACE(description.substring(0, 60));
        const auto d = at(description, 0);
        EXPECT_FALSE(rig.body().isInterestedInDragSource(d));
        // Entering and dropping are called in spite of the refusal, to show that they change
        // nothing on their own either.
        rig.body().itemDragEnter(d);
        rig.body().itemDropped(d);
        EXPECT_TRUE(clips().empty());
    }
}

TEST_F(ClipDrop, HostileCellsAreLeftOutOrKeptWithinTheTimeline)
{
    auto missingPattern = cell(960);
    missingPattern.pattern = 77;
    auto d = at(cellsJson({missingPattern}), 0);
    rig.body().itemDragEnter(d);
    ASSERT_NE(rig.body().getDropState(), nullptr);
    // An unknown pattern in a known module is treated differently from a foreign module: the drag
    // gets a drop state, but the cell is left out of it.
    EXPECT_TRUE(rig.body().getDropState()->currentCells.empty());
    rig.body().itemDropped(d);
    EXPECT_TRUE(clips().empty());

    // 1e300 is far beyond a 64-bit integer, so the values must be limited before they become
    // ticks.
    const juce::String huge = "{\"cells\":[{\"module\":" + juce::String(sequencer.getId()) +
                              ",\"type\":\"clip\",\"pattern\":0,\"tickOffset\":1e300,\"tickLength\":1e300}]}";
    d = at(huge, 0);
    rig.body().itemDragEnter(d);
    rig.body().itemDropped(d);
    // Whether a clip is made is left open; if one is, its start may reach twice the limit and its
    // length the limit itself.
    for (const auto& clip : clips())
    {
        EXPECT_LE(clip.start, timeline::maxTransferTick * 2);
        EXPECT_LE(clip.length, timeline::maxTransferTick);
    }
}
