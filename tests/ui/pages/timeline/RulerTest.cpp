/*
 * Tests the ruler above the timeline: where its rows lie, which labels it draws, and what presses,
 * drags and double clicks on the markers and the loop row do. The wrapper type passed to the rig
 * decides whether the editor runs as a plug-in or standalone, and the loop row exists in the
 * standalone case. Mouse handlers are called directly with built events, in the order down, drag,
 * up, because the press raises the body's held count and the release lowers it again. Loop ranges
 * are in quarter notes: at zoom 48 one quarter is 20 pixels and a bar of four is 80.
 */
#include "TimelineRig.h"

#include "core/transport/Player.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "ui/pages/timeline/LoopRow.h"
#include "ui/pages/timeline/MarkersComp.h"
#include "ui/pages/timeline/RulerComp.h"

#include <set>

using timelinerig::mouseAt;
using timelinerig::TimelineRig;

namespace
{
const juce::ModifierKeys leftButton(juce::ModifierKeys::leftButtonModifier);

/** The standalone player's position after a double click on the markers and the player's next block. */
double playPositionAfterDoubleClick(MarkersComp& markers, juce::Point<int> at)
{
    Player player;
    auto* previous = Player::getStandalonePlayer();
    Player::setStandalonePlayer(&player);
    markers.mouseDoubleClick(mouseAt(markers, at, at, leftButton, 2));

    // The block has no input channels and zero samples, so the player handles its callback without
    // time passing and the position read afterwards is exactly the one the click asked for.
    float left[1] = {}, right[1] = {};
    float* outputs[] = {left, right};
    player.audioDeviceIOCallbackWithContext(nullptr, 0, outputs, 2, 0, {});
    // The static pointer must stop referring to the local player before that is destroyed on
    // return.
    Player::setStandalonePlayer(previous);
    return player.getTransport().ppqPosition;
}

// The type has to reach the rig through the constructor, since the editor is created there and
// cannot switch between plug-in and standalone later.
class RulerRows : public editorrig::WindowTest
{
protected:
    explicit RulerRows(juce::AudioProcessor::WrapperType type = juce::AudioProcessor::wrapperType_VST)
        : rig(type)
    {
    }

    TimelineRig rig;
    Body& body() { return rig.body(); }
    RulerComp& ruler() { return body().getRuler(); }
    MarkersComp& markers() { return ruler().getMarkers(); }
    ArrangerSettings& arranger() { return rig.editor().getServices().arrangerSettings; }
};

class StandaloneRuler : public RulerRows
{
protected:
    StandaloneRuler() : RulerRows(juce::AudioProcessor::wrapperType_Standalone) {}
};

class LoopRowDrags : public StandaloneRuler
{
protected:
    LoopRowDrags()
    {
        arranger().setLoopEnabled(true);
        arranger().setLoopRange({4.0, 8.0}); // ticks 3840..7680: x 80..160 at zoom 48
        // Clearing the history last makes canUndo start out false, so the undo tests count just
        // their own drags.
        rig.history().clear();
    }

    LoopRow& row() { return *ruler().getLoopRow(); }

    // Sends one whole gesture along y 3, the middle of the 6-pixel row. With equal x values no
    // drag event is sent, which makes it a plain click.
    void drag(int x, int toX, juce::ModifierKeys mods = leftButton)
    {
        const juce::Point<int> from(x, 3), to(toX, 3);
        row().mouseDown(mouseAt(row(), from, from, mods));
        if (toX != x)
            row().mouseDrag(mouseAt(row(), to, from, mods));
        row().mouseUp(mouseAt(row(), to, from, mods));
    }
};
} // namespace

TEST_F(RulerRows, APlugInShowsTheMarkersAtTheTopOrBelowTheSignaturesWithInternalSync)
{
    const int w = ruler().getWidth();
    EXPECT_EQ(ruler().getLoopRow(), nullptr);
    EXPECT_EQ(markers().getBounds(), juce::Rectangle<int>(0, 0, w, 36));

    rig.editor().getServices().transportSettings.setInternalSync(true);
    EXPECT_EQ(markers().getBounds(), juce::Rectangle<int>(0, 32, w, 36));
}

TEST_F(StandaloneRuler, TheLoopRowIsAChildOnlyWhileTheLoopIsEnabled)
{
    const int w = ruler().getWidth();
    auto* loop = ruler().getLoopRow();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(markers().getBounds(), juce::Rectangle<int>(0, 56, w, 36));
    // The row object exists from the start; switching the loop on or off attaches or detaches it,
    // so the pointer stays usable throughout.
    EXPECT_EQ(loop->getParentComponent(), nullptr);

    arranger().setLoopEnabled(true);
    EXPECT_EQ(loop->getParentComponent(), &ruler());
    // The markers end at 56 + 36 = 92, and after a gap of 2 the row fills 94 to 100, the full
    // ruler height with the loop on.
    EXPECT_EQ(loop->getBounds(), juce::Rectangle<int>(0, 94, w, 6));
    EXPECT_EQ(markers().getBounds(), juce::Rectangle<int>(0, 56, w, 36));

    arranger().setLoopEnabled(false);
    EXPECT_EQ(loop->getParentComponent(), nullptr);
}

TEST_F(RulerRows, TheLabelAtTickZeroStartsAtItsLineAndTheOthersAreCentred)
{
    const auto labels = markers().labelsToDraw(0);
    ASSERT_GE(labels.size(), 2u);
    EXPECT_EQ(labels[0].text, "1");
    EXPECT_EQ(labels[0].x, 0);
    EXPECT_EQ(labels[1].text, "2");
    // x is the left edge of the text, so a label centred on 80 starts a little before it.
    EXPECT_LT(labels[1].x, 80); // bar 2 lies at x 80 at zoom 48
    EXPECT_GT(labels[1].x, 70);
}

TEST_F(RulerRows, BeatLabelsShowOnlyWhenEveryOneFitsWithRoomAfterIt)
{
    auto levelsShown = [&]
    {
        std::set<int> levels;
        for (const auto& label : markers().labelsToDraw(0))
            levels.insert(label.level);
        return levels;
    };
    // Around bar 100 at 32 px per beat, "101.2" and its 10 px of room do not fit.
    body().getZoom().setZoom(30.0, false);
    // The offset counts pixels at the current zoom, so the zoom is set first. Bar 100 starts at
    // tick 99 × 3840 = 380160, which is pixel 12672 at zoom 30.
    body().getZoom().setOffset(99.0 * 3840 / 30.0, true);
    EXPECT_EQ(levelsShown(), (std::set<int>{0}));

    // 960 / 12 gives 80 pixels per beat, enough for the beat labels of level 1 to join the bar
    // labels of level 0.
    body().getZoom().setZoom(12.0, false);
    body().getZoom().setOffset(99.0 * 3840 / 12.0, true);
    EXPECT_EQ(levelsShown(), (std::set<int>{0, 1}));
}

TEST_F(RulerRows, APressPlacesTheCaretAndDraggingZoomsAndScrollsWhileTheBodyIsHeld)
{
    auto& zoom = body().getZoom();
    zoom.setOffset(100.0, true);
    const juce::Point<int> at(200, 10);
    markers().mouseDown(mouseAt(markers(), at, at));
    EXPECT_EQ(body().getCaretPosition(), 15360); // (100 + 200) × 48 = 14400, nearest bar line
    EXPECT_EQ(body().getHeldCount(), 1);

    // Down and right by 10 px: 8 % closer, and the view moves 20 px towards earlier positions.
    const juce::Point<int> to(210, 20);
    markers().mouseDrag(mouseAt(markers(), to, at));
    const double zoomed = 48.0 - 48.0 * 20.0 / 250.0;
    EXPECT_DOUBLE_EQ(zoom.getZoom(), zoomed);
    // The tick under the pointer is (210 + 100) × 48 = 14880, or pixel 336.96 at the new zoom of
    // 44.16. Subtracting 210 keeps that tick under the pointer; the last 20 is the scroll.
    EXPECT_DOUBLE_EQ(zoom.getOffset(), (210.0 + 100.0) * 48.0 / zoomed - 210.0 - 20.0);

    // A jump far up is limited to 50 px of effect: 20 % further out.
    const juce::Point<int> far(210, -200);
    markers().mouseDrag(mouseAt(markers(), far, at));
    // The step builds on the zoom left by the previous drag event, not on the one at the press:
    // 44.16 × 1.2 = 52.992.
    EXPECT_DOUBLE_EQ(zoom.getZoom(), zoomed + zoomed * 50.0 / 250.0);

    markers().mouseUp(mouseAt(markers(), far, at));
    EXPECT_EQ(body().getHeldCount(), 0);
}

TEST_F(LoopRowDrags, EdgesAreGrabbedWithinEightPixelsAndTheStartWinsWhenBothAreClose)
{
    struct Case
    {
        double start, finish;
        int x;
        LoopRow::Mode mode;
    };
    // The edges lie at x 80 and 160, so 72 to 88 grabs the start, while 89 is already the range.
    // In the last case the end is at 90: x 86 is nearer to it, 4 pixels against 6, yet the start
    // is chosen.
    for (const auto& c : {Case{4, 8, 88, LoopRow::Mode::startEdge}, Case{4, 8, 72, LoopRow::Mode::startEdge},
                          Case{4, 8, 89, LoopRow::Mode::range}, Case{4, 8, 71, LoopRow::Mode::none},
                          Case{4, 8, 152, LoopRow::Mode::endEdge}, Case{4, 8, 169, LoopRow::Mode::none},
                          Case{4, 4.5, 86, LoopRow::Mode::startEdge}})
    {
        SCOPED_TRACE(c.x);
        arranger().setLoopRange({c.start, c.finish});
        EXPECT_EQ(row().zoneAt(c.x), c.mode);
    }
}

TEST_F(LoopRowDrags, TheRangeFollowsThePointerSnappedAndNeverBecomesEmptyOrNegative)
{
    struct Case
    {
        const char* what;
        int from, to;
        ArrangerSettings::Range range;
    };
    // Bars of 3840 ticks are 80 px wide at zoom 48; the grid snaps to bars.
    for (const auto& c :
         {Case{"start one bar right", 80, 160, {4.0, 8.0}}, // stops a bar before the end
          Case{"start one bar left", 80, 0, {0.0, 8.0}}, Case{"start far left", 80, -400, {0.0, 8.0}},
          Case{"end past the start", 160, 0, {4.0, 8.0}}, // stops a bar after the start
          Case{"end two bars right", 160, 320, {4.0, 16.0}},
          Case{"range one bar right", 120, 200, {8.0, 12.0}}, Case{"range far left", 120, -1000, {0.0, 4.0}}})
    {
        SCOPED_TRACE(c.what);
        arranger().setLoopRange({4.0, 8.0});
        // An edge stops a bar short of the other one: dragging the start from 80 to 160 would put
        // it on the end at 8, so it stays at 4. Moving the range keeps its length, so far to the
        // left it becomes 0 to 4.
        drag(c.from, c.to);
        EXPECT_EQ(arranger().getLoopRange(), c.range);
        EXPECT_EQ(body().getHeldCount(), 0);
    }
}

TEST_F(LoopRowDrags, ADragIsOneUndoStepAndAReleaseWithoutChangeRecordsNothing)
{
    drag(120, 120);
    // 4 pixels are 192 ticks, far less than half a bar of 3840, so the snapped range equals the
    // old one and no step is recorded.
    drag(120, 124); // snaps back to where it was
    EXPECT_FALSE(rig.history().canUndo());

    drag(120, 200);
    EXPECT_EQ(arranger().getLoopRange(), (ArrangerSettings::Range{8.0, 12.0}));
    ASSERT_TRUE(rig.history().undo());
    EXPECT_EQ(arranger().getLoopRange(), (ArrangerSettings::Range{4.0, 8.0}));
    EXPECT_FALSE(rig.history().canUndo());
    ASSERT_TRUE(rig.history().redo());
    EXPECT_EQ(arranger().getLoopRange(), (ArrangerSettings::Range{8.0, 12.0}));
}

TEST_F(LoopRowDrags, TheRightButtonNeitherMovesNorHoldsAnything)
{
    const juce::ModifierKeys right(juce::ModifierKeys::rightButtonModifier);
    const juce::Point<int> from(120, 3), to(200, 3);
    row().mouseDown(mouseAt(row(), from, from, right));
    // The count is checked between press and release, since a hold that the release undoes would
    // not show at the end.
    EXPECT_EQ(body().getHeldCount(), 0);
    row().mouseDrag(mouseAt(row(), to, from, right));
    row().mouseUp(mouseAt(row(), to, from, right));
    EXPECT_EQ(arranger().getLoopRange(), (ArrangerSettings::Range{4.0, 8.0}));
    EXPECT_EQ(body().getHeldCount(), 0);
}

TEST_F(StandaloneRuler, ADoubleClickOnTheMarkersMovesThePlayPositionToTheSnappedTick)
{
    // 150 × 48 = 7200 ticks, nearest bar line 7680: quarter note 8.
    EXPECT_EQ(playPositionAfterDoubleClick(markers(), {150, 10}), 8.0);
}

TEST_F(RulerRows, ADoubleClickOnTheMarkersOfAPlugInLeavesThePlayPosition)
{
    // A standalone player is installed here as well, so the unchanged position shows that the
    // plug-in's markers ignore it.
    EXPECT_EQ(playPositionAfterDoubleClick(markers(), {150, 10}), 0.0);
}
