/*
 * Drives the curve lane with synthetic mouse events and checks the curve, the selection, the tip
 * and the undo history. CurveEditing sets up a curve of three points, and pointAt and dragFrom
 * turn a point's index into a press, some drags and a release in the body's coordinates. Double
 * clicks add points, drags on points change value and time, and drags on segments change the
 * curvature. The read-out tests move the pointer and compare the rows of the body's tip. Pixel
 * distances matter throughout: at the rig's zoom 20 px are 960 ticks, so one pixel is 48 ticks.
 */
#include "TimelineRig.h"

#include "arrangement/AutomationCurveSourceProvider.h"
#include "arrangement/Curve.h"
#include "mappings/ControllerMappings.h"
#include "mappings/Filter.h"
#include "mappings/Mapping.h"
#include "mappings/base/TargetTags.h"
#include "patch/settings/ArrangerSettings.h"

using timelinerig::TimelineRig;

namespace
{
using Mods = juce::ModifierKeys;

/** A curve of points at ticks 0, 3840 and 7680 with values 0.25, 0.75 and 0.5, quantized to quarters. */
class CurveEditing : public editorrig::WindowTest
{
protected:
    CurveEditing() : curve(rig.addCurve())
    {
        curve.setSegment(0, 0.25, 0.5, 3840);
        curve.insertSegment(-1, 0.75, 0.5, 3840);
        curve.insertSegment(-1, 0.5, 0.5, 0);
        curve.Broadcaster::broadcast();
        // The grid decides where new and moved points land, so the expected ticks in the tests
        // depend on this setting.
        rig.editor().getServices().arrangerSettings.setQuantize(3);
        // Building the curve must not count as a step, since tests check that undo finds nothing
        // beyond the gesture.
        rig.history().clear();
    }

    Body& body() { return rig.body(); }
    AutomationCurveLaneComp& lane() { return rig.curveLane(curve); }

    // Centre of the point's handle, converted from the lane to the body, which receives the mouse
    // events. It is worked out on each call, so it stays right after the point has moved.
    juce::Point<int> pointAt(int index)
    {
        auto& view = lane().getCurveView();
        const auto centre = view.getTargetBounds({CurveView::Target::handle, index}).getCentre().toInt();
        return body().getLocalPoint(&lane(), centre);
    }

    /** A press on the element, then drags by each offset, then the release. */
    void dragFrom(juce::Point<int> from, std::vector<juce::Point<int>> moves,
                  Mods mods = Mods::leftButtonModifier)
    {
        rig.press(from, mods);
        auto at = from;
        for (auto move : moves)
        {
            // Each offset counts from the press and not from the previous move, so {5, 0} followed
            // by {20, 0} ends 20 px away.
            at = from + move;
            rig.drag(from, at, mods);
        }
        // The release takes its own position first and the press second, the other way round from
        // drag.
        rig.release(at, from, mods);
    }

    std::vector<std::int64_t> ticks()
    {
        std::vector<std::int64_t> found;
        for (int i = 0; i < curve.getNumSegments(); ++i)
            found.push_back(curve.getSegmentTick(i));
        return found;
    }

    // Must be declared before curve: members are initialised in this order, and curve refers to an
    // object that the rig creates.
    TimelineRig rig;
    arrange::Curve& curve;
};
} // namespace

TEST_F(CurveEditing, ADoubleClickSplitsTheSegmentUnderIt)
{
    // Tick 2020 is a little off the quarter at 1920, so the result shows the snapping. A quarter
    // of the lane's height from the top stands for the value 0.75.
    const juce::Point<int> at(body().getClipArea().getX() + body().tickToX(1920 + 100),
                              body().getClipArea().getY() + lane().getY() + lane().getHeight() / 4);
    // A real double click begins with a single one, so that is sent first and the second event
    // carries a click count of 2.
    rig.click(at);
    body().mouseDoubleClick(timelinerig::mouseAt(body(), at, at, Mods::leftButtonModifier, 2));

    ASSERT_EQ(curve.getNumSegments(), 4);
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 1920, 3840, 7680}));
    EXPECT_EQ(curve.getSegment(0).start, 0.25);
    // The height is rounded to whole pixels, hence the tolerance.
    EXPECT_NEAR(curve.getSegment(1).start, 0.75, 0.03);
    EXPECT_EQ(curve.getSegment(1).curvature, 0.5);
    EXPECT_EQ(body().getObjectSelection().getCurveElements(),
              (arrange::ArrObjectSelection::CurveElements{{curve.getId(), 1, 1}}));

    rig.history().undo();
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 3840, 7680}));
}

TEST_F(CurveEditing, ADoubleClickPastTheEndAppendsALastPoint)
{
    // The pointer is on the last pixel row of the lane, which gives a value near 0. Tick 9600 is
    // ten quarters, so snapping does not move it.
    const juce::Point<int> at(body().getClipArea().getX() + body().tickToX(9600),
                              body().getClipArea().getY() + lane().getBottom() - 1);
    body().mouseMove(timelinerig::mouseAt(body(), at, at, {}));
    body().mouseDoubleClick(timelinerig::mouseAt(body(), at, at, Mods::leftButtonModifier, 2));

    ASSERT_EQ(curve.getNumSegments(), 4);
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 3840, 7680, 9600}));
    // The new point takes over the role of the last one with length 0, while the former last point
    // now reaches from 7680 to 9600.
    EXPECT_EQ(curve.getSegment(3).length, 0);
    EXPECT_NEAR(curve.getSegment(3).start, 0.0, 0.05);
}

TEST_F(CurveEditing, PointZeroMovesInValueOnly)
{
    // The second move goes 40 px sideways, enough for two quarters, and the point must still stay
    // at tick 0. The 10 px upwards add 10 / height to the value.
    dragFrom(pointAt(0), {{10, 0}, {40, -10}});
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 3840, 7680}));
    EXPECT_NEAR(curve.getSegment(0).start, 0.25 + 10.0 / lane().getHeight(), 1e-9);
    EXPECT_TRUE(rig.history().undo());
    EXPECT_EQ(curve.getSegment(0).start, 0.25);
    EXPECT_FALSE(rig.history().undo()); // the whole drag was one step
}

TEST_F(CurveEditing, ALaterPointCarriesTheRestOfTheCurveInTime)
{
    dragFrom(pointAt(1), {{5, 0}, {20, 0}}); // 20 px = 960 ticks later
    // Segment 0 grows from 3840 to 4800. Segment 1 keeps its length, so the last point moves by
    // the same 960 ticks, from 7680 to 8640.
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 4800, 8640}));
    EXPECT_EQ(curve.getSegment(1).length, 3840);
    EXPECT_EQ(curve.getSegment(1).start, 0.75);

    rig.history().undo();
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 3840, 7680}));
}

TEST_F(CurveEditing, SmallSidewaysMovementsChangeValuesOnlyAndTheReadOutKeepsTheTime)
{
    const auto from = pointAt(1);
    rig.press(from);
    // 2 px would be 96 ticks, which counts as an unsteady hand and not as a move in time. The 8 px
    // upwards do change the value.
    rig.drag(from, from + juce::Point<int>(2, -8));
    EXPECT_EQ(ticks(), (std::vector<std::int64_t>{0, 3840, 7680}));
    EXPECT_NEAR(curve.getSegment(1).start, 0.75 + 8.0 / lane().getHeight(), 1e-9);
    ASSERT_NE(body().getTip(), nullptr);
    // The time row must show the point's own tick, 3840, and not the tick under the pointer.
    EXPECT_EQ(body().getTip()->getRows()[0].second, body().getBarTimeline().formatPosition(3840, true));
    rig.release(from + juce::Point<int>(2, -8), from);
}

TEST_F(CurveEditing, SegmentsBendByTheirDragAndTheLastKeepsItsCurvature)
{
    auto& view = lane().getCurveView();
    // Finds a place to grab the segment. The line's height depends on its curvature, so the column
    // at its middle, 1920 ticks after its start, is searched from the top until the view reports
    // the segment. An empty point means that nothing was found.
    auto middle = [&](int index)
    {
        const auto x = (float)body().tickToX(curve.getSegmentTick(index) + 1920);
        for (int y = 0; y < lane().getHeight(); ++y)
            if (view.findTarget({x, (float)y}) == CurveView::Target{CurveView::Target::segment, index})
                return body().getLocalPoint(&lane(), juce::Point<int>((int)x, y));
        return juce::Point<int>();
    };
    const auto from = middle(0);
    ASSERT_NE(from, juce::Point<int>());
    // Half the lane's height is more than the bend can follow, so the curvature stops at its upper
    // limit of 0.999.
    dragFrom(from, {{0, -5}, {0, -lane().getHeight() / 2}});
    EXPECT_EQ(curve.getSegment(0).curvature, 0.999);
    ASSERT_NE(rig.history().undo(), false);
    EXPECT_EQ(curve.getSegment(0).curvature, 0.5);
}

TEST_F(CurveEditing, APressWithoutMovementRecordsNothing)
{
    const auto from = pointAt(1);
    // Neither move goes further than 2 px sideways, and the one pixel down in the first is taken
    // back in the second. The curve ends as it began, so there must be no step to undo.
    dragFrom(from, {{1, 1}, {2, 0}});
    EXPECT_FALSE(rig.history().undo());
}

TEST_F(CurveEditing, ReadOutsGiveTimeValueAndCurvature)
{
    // Sends a move without a button and returns the rows of the tip, or no rows when there is no
    // tip, so a missing tip fails the comparison instead of crashing.
    auto hover = [&](juce::Point<int> at) -> Body::Tip::Rows
    {
        body().mouseMove(timelinerig::mouseAt(body(), at, at, {}));
        return body().getTip() != nullptr ? body().getTip()->getRows() : Body::Tip::Rows{};
    };

    for (const auto& [value, text] : std::vector<std::pair<double, juce::String>>{
             {0.125, "12.50%"}, {0.75, "75.00%"}, {1.0, "100.00%"}, {0.0, "0.00%"}})
    {
        curve.setSegment(1, value, 0.5, 3840);
        curve.Broadcaster::broadcast();
        // The handle moves with the value, so pointAt is asked again in every round.
        EXPECT_EQ(hover(pointAt(1)),
                  (Body::Tip::Rows{{"Time:", body().getBarTimeline().formatPosition(3840, true)},
                                   {"Value:", text}}));
    }

    auto& view = lane().getCurveView();
    // The same search as in the bending test, for segment 0. It runs again for each curvature,
    // because a bent line crosses the middle column at another height.
    auto segmentPoint = [&]
    {
        const auto x = (float)body().tickToX(1920);
        for (int y = 0; y < lane().getHeight(); ++y)
            if (view.findTarget({x, (float)y}) == CurveView::Target{CurveView::Target::segment, 0})
                return body().getLocalPoint(&lane(), juce::Point<int>((int)x, y));
        return juce::Point<int>();
    };

    // The read-out is centred on the straight line: 0.5 gives 0%, the limits 0.999 and 0.001 give
    // 100% and -100%, and 0.75, halfway to the upper limit, gives 50%.
    for (const auto& [curvature, text] : std::vector<std::pair<double, juce::String>>{
             {0.5, "0%"}, {0.999, "100%"}, {0.001, "-100%"}, {0.75, "50%"}})
    {
        curve.setSegment(0, 0.25, curvature, 3840);
        curve.Broadcaster::broadcast();
        const auto at = segmentPoint();
        ASSERT_NE(at, juce::Point<int>()) << curvature;
        EXPECT_EQ(hover(at), (Body::Tip::Rows{{"Curvature:", text}})) << curvature;
    }
}

TEST_F(CurveEditing, AMappingOfTheCurveWordsTheValueReadOut)
{
    auto& sequencer = rig.addSequencer();
    auto& mappings = rig.editor().getControllerMappings();
    // Connects the curve as source to an attribute of the sequencer. It is the first mapping in
    // this editor, so it is found at index 0 below.
    ASSERT_TRUE(mappings.addMapping(
        controller::makeAutomationCurveSourceTag(curve.getId()),
        controller::makeAttributeSinkTag("module-" + juce::String(sequencer.getId()), "beginMod"), true,
        nullptr));
    // 0.75 is the value of point 1. The text must not end in a percent sign, or the plain read-out
    // could not be told from the mapping's wording.
    const auto worded = mappings.getMapping(0)->getFilter().describeValue(0.75);
    ASSERT_TRUE(worded.isNotEmpty());
    EXPECT_FALSE(worded.endsWith("%"));

    const auto from = pointAt(1);
    body().mouseMove(timelinerig::mouseAt(body(), from, from, {}));
    ASSERT_NE(body().getTip(), nullptr);
    EXPECT_EQ(body().getTip()->getRows()[1], (std::pair<juce::String, juce::String>{"Value:", worded}));

    // And while dragging.
    rig.press(from);
    rig.drag(from, from + juce::Point<int>(0, 10));
    ASSERT_NE(body().getTip(), nullptr);
    // The drag changes the value, so the expected wording is taken from the curve as it stands now
    // and not from the text above.
    EXPECT_EQ(body().getTip()->getRows()[1].second,
              mappings.getMapping(0)->getFilter().describeValue(curve.getSegment(1).start));
    rig.release(from + juce::Point<int>(0, 10), from);
}
