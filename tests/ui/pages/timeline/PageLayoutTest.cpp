/*
 * Checks how the timeline page divides its area, converts ticks to pixels, and changes its view on
 * zoom keys, wheel turns, playback, caret moves and document loads. The rig gives the fixture a
 * page of 1000 by 600, which leaves the body 835 by 570 pixels. Zoom is in ticks per pixel and the
 * offset in pixels at the current zoom, so x = tick / zoom - offset. Playback tests first write
 * the fake transport's info, then call onFrame to make the body read it.
 */
#include "TimelineRig.h"

#include "core/document/DocumentState.h"
#include "patch/settings/ArrangerSettings.h"
#include "patch/settings/TransportSettings.h"
#include "timing/time/MusicalTime.h"
#include "ui/pages/timeline/ArrCaret.h"
#include "ui/pages/timeline/PlayingPosition.h"
#include "ui/pages/timeline/RulerComp.h"

using timelinerig::TimelineRig;

namespace
{
class TimelinePage : public editorrig::WindowTest
{
protected:
    TimelineRig rig;
    Body& body() { return rig.body(); }
    ZoomScroll& zoom() { return body().getZoom(); }
};
} // namespace

TEST_F(TimelinePage, SplitsIntoToolbarHeadersAndBodyWhateverTheSize)
{
    struct Case
    {
        int width, height;
        juce::Rectangle<int> toolbar, header, body;
    };
    // The toolbar takes up to 30 pixels of height, the header up to 164 of width, and the body
    // gets what is left from x 165, down to nothing: 1000 - 165 = 835. Header and body have y 0
    // because their bounds are relative to an area below the toolbar.
    for (const auto& c : {Case{1000, 600, {0, 0, 1000, 30}, {0, 0, 164, 570}, {165, 0, 835, 570}},
                          Case{164, 20, {0, 0, 164, 20}, {0, 0, 164, 0}, {165, 0, 0, 0}},
                          Case{100, 300, {0, 0, 100, 30}, {0, 0, 100, 270}, {165, 0, 0, 270}}})
    {
        SCOPED_TRACE(c.width);
        rig.page().setBounds(0, 0, c.width, c.height);
        EXPECT_EQ(rig.page().getToolbar().getBounds(), c.toolbar);
        EXPECT_EQ(rig.page().getHeader().getBounds(), c.header);
        EXPECT_EQ(body().getBounds(), c.body);
    }
}

TEST(TimelineRuler, HeightFollowsTheProgramLoopAndSync)
{
    // The markers take 36. With the first flag set, 56 more lie above them and the loop adds 8, a
    // gap of 2 and a row of 6. Without it, internal sync adds 32 and the loop nothing: 36 + 32 =
    // 68.
    EXPECT_EQ(Body::rulerHeight(true, true, false), 100);
    EXPECT_EQ(Body::rulerHeight(true, false, true), 92);
    EXPECT_EQ(Body::rulerHeight(false, true, true), 68);
    EXPECT_EQ(Body::rulerHeight(false, false, false), 36);
}

TEST_F(TimelinePage, RulerAndRowsFollowTheLayoutSwitches)
{
    auto& transport = rig.editor().getServices().transportSettings;
    EXPECT_EQ(body().getRuler().getHeight(), 36);
    EXPECT_EQ(body().getClipArea().getY(), 37);

    transport.setInternalSync(true);
    EXPECT_EQ(body().getRuler().getHeight(), 68);
    const int s = body().getLookAndFeel().getDefaultScrollbarWidth();
    EXPECT_EQ(body().getScrollBar().getBounds(), juce::Rectangle<int>(835 - s, 68, s, 570 - 68));
    EXPECT_EQ(body().getClipArea().getBounds(), juce::Rectangle<int>(0, 69, 835 - s, 570 - 69));
}

TEST_F(TimelinePage, TicksMapToPixelsThroughTheZoom)
{
    EXPECT_EQ(zoom().getZoom(), 48.0);
    EXPECT_EQ(body().tickToX(3840), 80);

    zoom().setZoom(960.0, true);
    EXPECT_EQ(body().tickToX(3840), 4);
    // 0.025 is the closest zoom and smaller values are raised to it: 1 / 0.025 = 40 pixels per
    // tick. Ticks left of the view give x 0, not a negative number.
    zoom().setZoom(0.001, true);
    EXPECT_EQ(zoom().getZoom(), 0.025);
    EXPECT_EQ(body().tickToX(1), 40);
    EXPECT_EQ(body().tickToX(-5), 0);

    zoom().setZoom(48.0, false);
    zoom().setOffset(10.0, false);
    EXPECT_EQ(body().xToTick(30), 40 * 48);
}

TEST_F(TimelinePage, ZoomKeysKeepTheCaretInPlaceWithinTheLimits)
{
    auto& editor = rig.editor();
    zoom().setOffset(1000.0, true);
    // The tick is 15360 + 48000 = 63360, so 1320 pixels from the start and 320 into a view
    // scrolled by 1000.
    body().setCaretPosition(3840 * 4 + 1000 * 48, false); // x 320
    ASSERT_EQ(body().tickToX(body().getCaretPosition()), 320);

    // A step in divides the zoom by 1.25, to 38.4. The caret is then 1650 pixels from the start,
    // so the offset must become 1330 to keep it at 320.
    EXPECT_TRUE(body().keyPressed(timelinerig::keyOf(editor, "view--zoom-in")));
    EXPECT_DOUBLE_EQ(zoom().getZoom(), 48.0 / 1.25);
    EXPECT_EQ(body().tickToX(body().getCaretPosition()), 320);

    body().keyPressed(timelinerig::keyOf(editor, "view--zoom-out"));
    body().keyPressed(timelinerig::keyOf(editor, "view--zoom-out"));
    EXPECT_DOUBLE_EQ(zoom().getZoom(), 48.0 * 1.25);
    EXPECT_NEAR(body().tickToX(body().getCaretPosition()), 320, 1);

    // The limit is reached after 13 steps from 60; the rest push against it. At 960 the caret is
    // 66 pixels from the start, and keeping it at 320 would need an offset of -254, hence the
    // check against 0.
    for (int i = 0; i < 60; ++i)
        body().keyPressed(timelinerig::keyOf(editor, "view--zoom-out"));
    EXPECT_EQ(zoom().getZoom(), 960.0);
    EXPECT_GE(zoom().getOffset(), 0.0);

    body().keyPressed(timelinerig::keyOf(editor, "view--zoom-default"));
    EXPECT_EQ(zoom().getZoom(), 48.0);
    for (int i = 0; i < 80; ++i)
        body().keyPressed(timelinerig::keyOf(editor, "view--zoom-in"));
    EXPECT_EQ(zoom().getZoom(), 0.025);
}

TEST_F(TimelinePage, TheWheelScrollsAtLeastOnePixelAndNeverZooms)
{
    // A low page with thirteen added lanes makes the rows taller than the view, so the scroll bar
    // can move.
    rig.page().setBounds(0, 0, 1000, 300);
    rig.addSequencer();
    for (int i = 0; i < 12; ++i)
        rig.operations().addAutomationLane();
    auto wheel = [&](float dx, float dy)
    {
        juce::MouseWheelDetails details{dx, dy, false, false, false};
        const auto e = timelinerig::mouseAt(body(), {100, 100}, {100, 100}, {});
        rig.page().getContent().mouseWheelMove(e.getEventRelativeTo(&rig.page().getContent()), details);
    };

    // A delta of 1 means 160 pixels, so 0.5 scrolls 80. A delta of 0.001 would be 0.16 pixels and
    // is raised to one whole pixel in its own direction.
    wheel(0.5f, 0.0f);
    EXPECT_EQ(zoom().getOffset(), 80.0);
    wheel(0.001f, 0.0f);
    EXPECT_EQ(zoom().getOffset(), 81.0);
    wheel(-0.001f, 0.0f);
    EXPECT_EQ(zoom().getOffset(), 80.0);
    wheel(-5.0f, 0.0f);
    EXPECT_EQ(zoom().getOffset(), 0.0);
    EXPECT_EQ(zoom().getZoom(), 48.0);

    wheel(0.0f, -0.5f);
    EXPECT_EQ(body().getScrollBar().getCurrentRangeStart(), 80.0);
    wheel(0.0f, 0.001f);
    EXPECT_EQ(body().getScrollBar().getCurrentRangeStart(), 79.0);
}

TEST_F(TimelinePage, PlaybackIsFollowedAt85PercentUnlessTheMouseIsHeld)
{
    auto& settings = rig.editor().getServices().arrangerSettings;
    const double width = body().getWidth();
    // Positions count quarter notes of 960 ticks. With a width of 835, x is 751.5, which is 36072
    // ticks or 37.575 quarters.
    rig.transport.info = {true, 0.9 * width * 48.0 / 960.0}; // x at 90 % of the width
    body().onFrame();
    EXPECT_EQ(zoom().getOffset(), 0.0); // follow is off
    ASSERT_NE(body().getPlayMarker(), nullptr);

    settings.setFollow(true);
    body().hold();
    body().onFrame();
    EXPECT_EQ(zoom().getOffset(), 0.0);
    body().release();

    body().onFrame();
    // The view moves just far enough to bring the marker back to 85 %: 751.5 - 709.75 = 41.75
    // pixels.
    EXPECT_NEAR(zoom().getOffset(), 0.05 * width, 1e-6);
    const auto tick = metre::quartersToTicks(rig.transport.info.position);
    EXPECT_NEAR((double)tick / 48.0 - zoom().getOffset(), 0.85 * width, 1e-6);

    zoom().setOffset(10000.0, true); // the play position left of the view: it lands on the left edge
    body().onFrame();
    EXPECT_NEAR(zoom().getOffset(), (double)tick / 48.0, 1e-9);

    rig.transport.info.playing = false;
    body().onFrame();
    EXPECT_EQ(body().getPlayMarker(), nullptr);
}

TEST_F(TimelinePage, PlayMarkerShowsFrom4PixelsLeftTo4PixelsRightOfTheArea)
{
    struct Case
    {
        int x;
        bool shown;
    };
    const int w = body().getWidth();
    // The limits apply to the marker's left edge, 8 pixels before the play position: 4 - 8 = -4
    // and w + 12 - 8 = w + 4 are the outermost edges that still show.
    for (const auto& c : {Case{4, true}, Case{3, false}, Case{w + 12, true}, Case{w + 13, false}})
    {
        SCOPED_TRACE(c.x);
        rig.transport.info = {true, c.x * 48.0 / 960.0};
        body().onFrame();
        ASSERT_NE(body().getPlayMarker(), nullptr);
        EXPECT_EQ(body().getPlayMarker()->isVisible(), c.shown);
        if (c.shown)
        {
            EXPECT_EQ(body().getPlayMarker()->getBounds(),
                      juce::Rectangle<int>(c.x - 8, 0, 16, body().getHeight()));
        }
    }
}

TEST_F(TimelinePage, CaretMovedOutOfViewIsKept10PixelsInside)
{
    const int w = body().getClipArea().getWidth();
    // The caret lies at w + 200, so the view has to scroll by 210 to bring it to w - 10.
    body().setCaretPosition((std::int64_t)(w + 200) * 48, true);
    EXPECT_EQ(body().tickToX(body().getCaretPosition()), w - 10);

    body().setCaretPosition((std::int64_t)(zoom().getOffset() + 5) * 48, true);
    EXPECT_EQ(body().tickToX(body().getCaretPosition()), 10);

    zoom().setOffset(0.0, true);
    // A margin of 10 pixels would need an offset of -5, so here the caret stays closer to the
    // edge.
    body().setCaretPosition(5 * 48, true);
    EXPECT_EQ(zoom().getOffset(), 0.0);
}

TEST_F(TimelinePage, CaretBlinksAfterHoldingStillForASecond)
{
    auto& caret = body().getCaret();
    // A move turns the caret on and restarts its one-second wait. Calling blink() by hand spares
    // the test from waiting for a timer.
    body().setCaretPosition(960, false);
    EXPECT_TRUE(caret.isBlinkOn());
    EXPECT_EQ(caret.getBlinkInterval(), 1000);
    caret.blink();
    EXPECT_FALSE(caret.isBlinkOn());
    EXPECT_EQ(caret.getBlinkInterval(), 500);

    body().setCaretPosition(960, false); // no move: the blink goes on
    EXPECT_FALSE(caret.isBlinkOn());
    EXPECT_EQ(caret.getBlinkInterval(), 500);
}

TEST_F(TimelinePage, ALoadedDocumentResetsZoomOffsetAndCaret)
{
    zoom().setZoom(100.0, true);
    zoom().setOffset(300.0, true);
    body().setCaretPosition(9600, false);

    // The broadcast alone stands for a load, and the reset has to be finished when it returns.
    rig.editor().getProcess().getDocumentState().broadcast();
    EXPECT_EQ(zoom().getZoom(), 48.0);
    EXPECT_EQ(zoom().getOffset(), 0.0);
    EXPECT_EQ(body().getCaretPosition(), 0);
}

TEST(TimelineQuantize, DivisionsOfTheFifteenItemsAndAnythingElseReadsTheFirst)
{
    // Divisions are in ticks, 960 to a quarter note. The values from 1920 to 60 that halve each
    // time are each followed by two thirds of themselves, as 960 by 640; the last item is a single
    // tick.
    const int expected[] = {3840, 1920, 1280, 960, 640, 480, 320, 240, 160, 120, 80, 60, 40, 30, 1};
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(Body::divisionForQuantize(i), expected[i]);
    EXPECT_EQ(Body::divisionForQuantize(99), 3840);
    EXPECT_EQ(Body::divisionForQuantize(-1), 3840);
}
