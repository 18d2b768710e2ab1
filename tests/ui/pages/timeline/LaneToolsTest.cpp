/*
 * Exercises the mouse tools of the timeline body on one sequencer lane and one curve lane: hit
 * testing, cursors and tips, clicks, band selection, scrolling while dragging, and the painting of
 * clips. Gestures go through the rig as press, drag and release in body coordinates, and results
 * are read from the object selection, the lane selection, the current tool or a rendered image.
 * Tick positions turn into pixels at 48 ticks per pixel, which most of the expected numbers rest
 * on.
 */
#include "TimelineRig.h"

#include "arrangement/Curve.h"
#include "arrangement/EnablementProxy.h"
#include "core/document/UiState.h"
#include "patch/settings/ArrangerSettings.h"
#include "patterns/Pattern.h"
#include "ui/pages/timeline/ArrCaret.h"
#include "values/attributes/ColourProperty.h"
#include "widgets/lookandfeel/Theme.h"

using timelinerig::TimelineRig;

namespace
{
using Mods = juce::ModifierKeys;

const Mods left = Mods::leftButtonModifier;
const Mods right = Mods::rightButtonModifier;
const Mods shiftLeft = Mods(Mods::leftButtonModifier | Mods::shiftModifier);
const Mods ctrlLeft = Mods(Mods::leftButtonModifier | Mods::ctrlModifier);

/** One sequencer lane with clips [0, 3840), [3840, 7680) and [19200, 19200 + 480), and one curve lane. */
class TimelineTools : public editorrig::WindowTest
{
protected:
    // The references are filled from the rig, so the rig must be declared before them: C++
    // initialises members in the order of declaration.
    TimelineTools() : sequencer(rig.addSequencer()), curve(rig.addCurve())
    {
        rig.addClip(sequencer, 0, 3840);
        rig.addClip(sequencer, 3840, 3840);
        rig.addClip(sequencer, 19200, 480);
        // The curve ends up with a point of 25% at tick 0 and one of 75% at tick 3840. The
        // broadcast after the edits announces them to listeners.
        curve.setSegment(0, 0.25, 0.5, 3840);
        curve.insertSegment(-1, 0.75, 0.5, 0);
        curve.Broadcaster::broadcast();
    }

    Body& body() { return rig.body(); }
    StepSeqLaneComp& lane() { return rig.sequencerLane(sequencer); }
    // One tick is added because blockAt() answers the earlier of two touching clips at their
    // common tick. Asking at 3840 itself would give the first clip, not the one that starts there.
    ClipBlock* block(std::int64_t start) { return lane().blockAt(start + 1); }
    const arrange::ArrObjectSelection::ClipBlocks& selectedClips()
    {
        return body().getObjectSelection().getClips();
    }

    TimelineRig rig;
    StepSequencerOperator& sequencer;
    arrange::Curve& curve;
};
} // namespace

TEST_F(TimelineTools, TouchingClipsAnswerTheEarlierOneAtTheirCommonTick)
{
    EXPECT_EQ(&lane().blockAt(3840)->getClip(), &block(0)->getClip());
    EXPECT_EQ(lane().blockAt(3841), block(3840));
    EXPECT_EQ(lane().blockAt(10000), nullptr);
    // Ranges include both ends. The first clip ends at 3840 and so counts beside the second;
    // below, 8000 to 19200 just touches the start of the third.
    EXPECT_EQ(lane().blocksInRange(3840, 4000).size(), 2u);
    EXPECT_EQ(lane().blocksInRange(8000, 19200).size(), 1u);
}

TEST_F(TimelineTools, BlockBoundsRunFromStartToEndPlusOnePixel)
{
    // 3840 / 48 = 80 gives both the left edge and the length, and the closing pixel makes the
    // width 81. Scrolling by 30 px then moves the edge to 50.
    EXPECT_EQ(block(3840)->getBounds(), juce::Rectangle<int>(80, 0, 81, lane().getHeight()));
    body().getZoom().setOffset(30.0, true);
    EXPECT_EQ(block(3840)->getBounds().getX(), 50);
}

TEST_F(TimelineTools, SelectedHeadersContrastWithTheirClipsColour)
{
    struct Case
    {
        juce::uint32 body;
        bool selected;
        juce::uint32 header, text;
    };
    // A selected header goes against its clip: the light body gets the dark header with light
    // text, the dark body the reverse.
    for (const auto& c :
         {Case{0xffe0e060, true, 0xff383838, 0xfff0f0f0}, Case{0xff202040, true, 0xfff0f0f0, 0xff383838}})
    {
        const auto colours = StepSeqLaneComp::headerColours(juce::Colour(c.body), c.selected);
        EXPECT_EQ(colours.header, juce::Colour(c.header));
        EXPECT_EQ(colours.text, juce::Colour(c.text));
    }

    const auto unselected = StepSeqLaneComp::headerColours(juce::Colour(0xffa9a9a9), false);
    EXPECT_EQ(unselected.text, Theme::contrastingTextColour(juce::Colour(0xffa9a9a9)));
}

TEST_F(TimelineTools, ADisabledSequencerPaintsItsClipsGrey)
{
    rig.laneSelection().select(&lane().getLane(), true);
    rig.operations().togglePower();
    ASSERT_FALSE(lane().isLaneEnabled());

    lane().setBounds(0, 0, 400, 60);
    const auto image = lane().createComponentSnapshot(lane().getLocalBounds());
    // Pixel 40 is tick 1920, inside the first clip. The alpha is forced to full so that the
    // comparison concerns the colour alone.
    EXPECT_EQ(image.getPixelAt(40, 40).withAlpha(1.0f), juce::Colour(StepSeqLaneComp::disabledColour));
}

TEST_F(TimelineTools, CursorsTellWhatAPressWouldDo)
{
    rig.addClip(sequencer, 9600, 11 * 48); // 12 px with its closing pixel: 4 px edges
    rig.addClip(sequencer, 14400, 1 * 48); // 2 px: no edges
    struct Case
    {
        std::int64_t tick;
        juce::MouseCursor::StandardCursorType cursor;
    };
    // The first clip is 81 px with its closing pixel: 8 px edges.
    for (const auto& c :
         {Case{0, juce::MouseCursor::LeftEdgeResizeCursor},
          Case{8 * 48, juce::MouseCursor::LeftEdgeResizeCursor},
          Case{9 * 48, juce::MouseCursor::DraggingHandCursor},
          Case{73 * 48, juce::MouseCursor::RightEdgeResizeCursor},
          Case{9600 + 4 * 48, juce::MouseCursor::LeftEdgeResizeCursor},
          Case{9600 + 5 * 48, juce::MouseCursor::DraggingHandCursor},
          Case{9600 + 8 * 48, juce::MouseCursor::RightEdgeResizeCursor},
          Case{14400, juce::MouseCursor::DraggingHandCursor}, Case{12000, juce::MouseCursor::NormalCursor}})
    {
        SCOPED_TRACE(c.tick);
        const auto at = rig.pointIn(lane(), c.tick);
        body().mouseMove(timelinerig::mouseAt(body(), at, at, {}));
        EXPECT_EQ(body().getCursorType(), c.cursor);
    }

    auto& view = rig.curveLane(curve).getCurveView();
    for (int index : {0, 1})
    {
        const auto handle = view.getTargetBounds({CurveView::Target::handle, index}).getCentre().toInt();
        const auto at = body().getLocalPoint(&rig.curveLane(curve), handle);
        body().mouseMove(timelinerig::mouseAt(body(), at, at, {}));
        // The first point is fixed in time, so its cursor offers vertical movement alone, while
        // the second can move both ways.
        EXPECT_EQ(body().getCursorType(), index == 0 ? juce::MouseCursor::UpDownResizeCursor
                                                     : juce::MouseCursor::UpDownLeftRightResizeCursor);
        ASSERT_NE(body().getTip(), nullptr);
        EXPECT_EQ(body().getTip()->getRows()[0].first, "Time:");
        EXPECT_EQ(body().getTip()->getRows()[1].second, index == 0 ? "25.00%" : "75.00%");
    }

    // Leaving the body must take the tip away, as no further move event would do it.
    body().mouseExit(timelinerig::mouseAt(body(), {0, 0}, {0, 0}, {}));
    EXPECT_EQ(body().getTip(), nullptr);
}

TEST_F(TimelineTools, ClicksSelectClipsAsTheModifiersSay)
{
    rig.click(rig.pointIn(lane(), 1000));
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(0)});

    rig.click(rig.pointIn(lane(), 5000), shiftLeft);
    EXPECT_EQ(selectedClips().size(), 2u);

    rig.click(rig.pointIn(lane(), 1000)); // a plain click on a selected clip keeps the selection
    EXPECT_EQ(selectedClips().size(), 2u);

    // Ctrl toggles: the first clip was selected and drops out, leaving the second.
    rig.click(rig.pointIn(lane(), 1000), ctrlLeft);
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(3840)});

    rig.click(rig.pointIn(lane(), 5000)); // already selected: stays alone
    // A plain click on an unselected clip replaces the selection, unlike the plain click on a
    // selected one above.
    rig.click(rig.pointIn(lane(), 19400));
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(19200)});
}

TEST_F(TimelineTools, APressSelectsItsLaneOnly)
{
    auto& curveLane = rig.curveLane(curve);
    rig.laneSelection().select(&lane().getLane(), false);
    rig.laneSelection().select(&curveLane.getLane(), false);

    for (auto mods : {left, right, shiftLeft})
    {
        // Tick 12000 holds no clip and 30000 lies beyond the curve's last point, so these presses
        // hit empty lane space. Even shift does not extend the lane selection here; the pressed
        // lane is left alone in it.
        rig.click(rig.pointIn(lane(), 12000), mods);
        EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{&lane().getLane()});
        rig.click(rig.pointIn(curveLane, 30000), mods);
        EXPECT_EQ(rig.laneSelection().getSelected(), std::vector<arrange::Lane*>{&curveLane.getLane()});
    }
}

TEST_F(TimelineTools, ARightClickMovesTheCaretOnEmptySpaceOnly)
{
    rig.editor().getServices().arrangerSettings.setQuantize(3); // 1/4
    rig.click(rig.pointIn(lane(), 12000 + 300), right);
    // A beat is 960 ticks: 12300 / 960 is about 12.8, which rounds to 13, and 13 * 960 = 12480.
    EXPECT_EQ(body().getCaretPosition(), 12480); // snapped to the nearest beat

    rig.click(rig.pointIn(lane(), 1000), right);
    // On a clip the right click selects it and leaves the caret where it was.
    EXPECT_EQ(body().getCaretPosition(), 12480);
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(0)});
    // Dismisses whatever the right clicks opened modally, so that it does not outlast the test.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
}

TEST_F(TimelineTools, ABandSelectsWhatItTouchesEndsIncluded)
{
    // From empty space at tick 9600 to exactly the second clip's end, then to exactly the third clip's start.
    const auto from = rig.pointIn(lane(), 9600);
    for (const auto& [to, clip] : {std::pair{std::int64_t{7680}, std::int64_t{3840}},
                                   std::pair{std::int64_t{19200}, std::int64_t{19200}}})
    {
        SCOPED_TRACE(to);
        rig.press(from);
        rig.drag(from, rig.pointIn(lane(), to));
        EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(clip)});
        // The last child is the frontmost one in JUCE's drawing order, which is where the band is
        // looked for.
        EXPECT_NE(body().getClipArea().getChildComponent(body().getClipArea().getNumChildComponents() - 1),
                  nullptr);
        rig.release(rig.pointIn(lane(), to), from);
    }
}

TEST_F(TimelineTools, ABandAcrossBothKindsOfLaneSelectsClipsAndPoints)
{
    auto& curveLane = rig.curveLane(curve);
    // Starting below the curve lane makes the band cross both lanes on its way up to the sequencer
    // lane.
    const juce::Point<int> below(rig.pointIn(lane(), 3000).x,
                                 body().getClipArea().getY() + curveLane.getBottom() + 10);
    const auto to = rig.pointIn(lane(), 4000);
    rig.press(below);
    rig.drag(below, to);
    EXPECT_EQ(selectedClips(), (arrange::ArrObjectSelection::ClipBlocks{block(0), block(3840)}));
    // The band spans ticks 3000 to 4000, which takes in the curve's second point at 3840 and
    // leaves out the one at tick 0.
    EXPECT_EQ(body().getObjectSelection().getCurveElements(),
              (arrange::ArrObjectSelection::CurveElements{{curve.getId(), 1, 1}}));
    rig.release(to, below);
}

TEST_F(TimelineTools, ShiftBandsAddToAndCtrlBandsTakeFromTheSelectionTheyStartedWith)
{
    rig.click(rig.pointIn(lane(), 1000));
    rig.click(rig.pointIn(lane(), 19400), shiftLeft);
    const int belowLanes = body().getClipArea().getY() + rig.curveLane(curve).getBottom() + 10;
    const juce::Point<int> from(rig.pointIn(lane(), 12000).x, belowLanes);
    const auto wide = rig.pointIn(lane(), 5000), narrow = rig.pointIn(lane(), 11000);

    rig.press(from, shiftLeft);
    // Reaching back to tick 5000 touches the clip that ends at 7680, which makes three. Pulling
    // the band in to 11000 releases it again, so each drag event must work from the selection at
    // the press and not from the previous event's result.
    rig.drag(from, wide, shiftLeft);
    EXPECT_EQ(selectedClips().size(), 3u);
    rig.drag(from, narrow, shiftLeft);
    EXPECT_EQ(selectedClips(), (arrange::ArrObjectSelection::ClipBlocks{block(0), block(19200)}));
    rig.release(narrow, from, shiftLeft);

    const auto far = rig.pointIn(lane(), 22000);
    rig.press(from, ctrlLeft);
    // From 12000 to 22000 the band covers the third clip, which ctrl removes from the two that
    // were selected.
    rig.drag(from, far, ctrlLeft);
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(0)});
    rig.release(far, from, ctrlLeft);

    // Without a modifier the same band discards the old selection and keeps just what it touches.
    rig.press(from);
    rig.drag(from, far);
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(19200)});
    rig.release(far, from);
}

TEST_F(TimelineTools, ShortDragsDrawNoBand)
{
    rig.click(rig.pointIn(lane(), 1000));
    const auto from = rig.pointIn(lane(), 12000);
    rig.press(from, shiftLeft);
    rig.drag(from, from + juce::Point<int>(2, 0), shiftLeft);
    // Two pixels are not enough to leave the waiting tool for the band. The release returns to
    // hovering, and the shift press on empty space leaves the selected clip alone.
    EXPECT_EQ(&body().getCurrentTool(), &body().getTool(Body::ToolKind::preLasso));
    rig.release(from + juce::Point<int>(2, 0), from, shiftLeft);
    EXPECT_EQ(&body().getCurrentTool(), &body().getTool(Body::ToolKind::hover));
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(0)});
}

TEST_F(TimelineTools, TheBandKeepsItsAnchorWhileTheViewScrolls)
{
    const juce::Point<int> from(rig.pointIn(lane(), 480).x,
                                body().getClipArea().getY() + rig.curveLane(curve).getBottom() + 10);
    const int edge = body().getClipArea().getRight() - 5;
    const juce::Point<int> to(edge, from.y);
    rig.press(from);
    rig.drag(from, to);
    const double offset = body().getZoom().getOffset();
    EXPECT_EQ(offset, 10.0);
    // The pointer stays put, 5 px from the right border, and each further drag event scrolls
    // another 10 px.
    rig.drag(from, to);
    EXPECT_EQ(body().getZoom().getOffset(), 20.0);
    rig.drag(from, to);
    // Drawn at offset 20, the band starts 20 px left of where it was pressed: still at tick 480.
    auto* band = body().getClipArea().getChildComponent(body().getClipArea().getNumChildComponents() - 1);
    // Tick 480 is 480 / 48 = 10 px into the unscrolled view, so the expected left edge is -10,
    // outside the visible area.
    EXPECT_EQ(band->getX(), 10 - 20);
    rig.release(to, from);
}

TEST_F(TimelineTools, ASecondPointerIsIgnoredWhileOneIsDown)
{
    const auto at = rig.pointIn(lane(), 1000);
    rig.press(at);
    ASSERT_EQ(body().getHeldCount(), 1);
    auto other = juce::Desktop::getInstance().getMouseSource(1);
    // Without a second mouse source the event below cannot be built, so the test is skipped rather
    // than failed.
    if (other == nullptr)
        GTEST_SKIP() << "one pointer only";
    const auto now = juce::Time::getCurrentTime();
    // Built by hand to carry the second source. Tick 20000 lies past the third clip, which ends at
    // 19680; the body must neither count this pointer as held nor let its press change the
    // selection.
    const juce::MouseEvent second(*other, rig.pointIn(lane(), 20000).toFloat(), left, 1.0f, 0.0f, 0.0f, 0.0f,
                                  0.0f, &body(), &body(), now, rig.pointIn(lane(), 20000).toFloat(), now, 1,
                                  false);
    body().mouseDown(second);
    body().mouseUp(second);
    EXPECT_EQ(body().getHeldCount(), 1);
    EXPECT_EQ(selectedClips(), arrange::ArrObjectSelection::ClipBlocks{block(0)});
    rig.release(at, at);
    EXPECT_EQ(body().getHeldCount(), 0);
}

TEST_F(TimelineTools, NarrowClipsDropTheirHeaderAndIcon)
{
    struct Case
    {
        int pixels; // clip length in pixels; the block is one wider
        bool header, icon;
    };
    for (const auto& c :
         {Case{1, false, false}, Case{2, true, false}, Case{39, true, false}, Case{40, true, true}})
    {
        SCOPED_TRACE(c.pixels);
        const std::int64_t start = 40000;
        rig.addClip(sequencer, start, (std::int64_t)c.pixels * 48);
        // The lane is made wide enough to show the clip, which starts near pixel 833.
        lane().setBounds(0, 0, 1200, 60);
        auto* b = lane().blockAt(start + 1);
        ASSERT_NE(b, nullptr);
        const int x = b->getBounds().getX(), w = b->getBounds().getWidth();
        const auto image = lane().createComponentSnapshot(lane().getLocalBounds());
        const auto bodyColour = b->getPattern()->colour()->getColour();
        const auto header = StepSeqLaneComp::headerColours(bodyColour, false).header;

        // Row 10 lies within the header where one is drawn. The 1 px clip, a block of 2 px, shows
        // another colour there.
        EXPECT_EQ(image.getPixelAt(x + 1, 10) == header, c.header);
        bool iconDrawn = false;
        // Looks for the icon in an 11 by 11 px square near the block's upper right corner: a pixel
        // that matches neither header nor body belongs to it. The test px > x keeps the search
        // inside blocks narrower than the square.
        for (int px = x + w - 15; px < x + w - 4; ++px)
            for (int py = 4; py < 15; ++py)
                iconDrawn = iconDrawn || (px > x && image.getPixelAt(px, py) != header &&
                                          image.getPixelAt(px, py) != bodyColour);
        EXPECT_EQ(iconDrawn, c.icon);

        // The clip is removed so that the next length can be placed at the same start.
        sequencer.getPatterns()->getArrangement().removeClipAt(start);
        sequencer.getPatterns()->getArrangement().Broadcaster::broadcast();
    }
}

TEST_F(TimelineTools, SegmentsShowTheUpDownCursorAndTheirCurvature)
{
    auto& curveLane = rig.curveLane(curve);
    const int x = rig.body().tickToX(1920);
    const auto& view = curveLane.getCurveView();
    // Half way along the first segment, on its straight line from 0.25 to 0.75.
    const int y = (int)std::lround((1.0 - 0.5) * view.getHeight());
    const auto at = body().getLocalPoint(&curveLane, juce::Point<int>(x, y));
    body().mouseMove(timelinerig::mouseAt(body(), at, at, {}));
    EXPECT_EQ(body().getCursorType(), juce::MouseCursor::UpDownResizeCursor);
    ASSERT_NE(body().getTip(), nullptr);
    EXPECT_EQ(body().getTip()->getRows(), (Body::Tip::Rows{{"Curvature:", "0%"}}));
}

TEST_F(TimelineTools, DoubleClickingASequencerLaneShowsTheContextPageBeside)
{
    const auto at = rig.pointIn(lane(), 1000);
    rig.click(at);
    body().mouseDoubleClick(timelinerig::mouseAt(body(), at, at, left, 2));
    auto& state = rig.editor().getUiState();
    // The context page may open on either side; the second side counts only while the view is
    // split.
    EXPECT_TRUE(state.getPage(0) == ui::contextPage ||
                (state.getSplitMode() != 0 && state.getPage(1) == ui::contextPage));
}
