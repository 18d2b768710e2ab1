/*
 * Feeds pointer presses, drags and releases to an XY pad and compares the listener's events and
 * the stored points. The fixture's pad is 100 by 100 with one handle at the top right, value (1,
 * 1), and a listener that writes each event as text. A press starts a drag, drags move the point
 * within its range, and the release ends it; the tests follow that order and then break it with a
 * second pointer or a missed handle.
 */
#include "GuiFixture.h"

#include "widgets/controls/XyPadComponent.h"

#include <vector>

namespace
{
constexpr int padMouse = 0;
constexpr int padTouch = 1;

// Calls the pad's pointer handlers directly with a chosen source number, so no mouse or touch
// events have to be built.
struct DrivenPad : XyPadComponent
{
    using XyPadComponent::XyPadComponent;
    void press(int source, juce::Point<int> at, bool left = true) { pointerDown(source, at, left); }
    void drag(int source, juce::Point<int> at, bool left = true) { pointerDrag(source, at, left); }
    void release(int source, bool left = true) { pointerUp(source, left); }
};

struct PadLog : XyPadComponent::Listener
{
    std::vector<juce::String> events;
    void dragStarted(XyPadComponent*, int index) override
    {
        events.push_back("start " + juce::String(index));
    }
    void pointMoved(XyPadComponent*, int index, double x, double y) override
    {
        // Two decimals keep the strings short and hide tiny rounding differences in the
        // coordinates.
        events.push_back("move " + juce::String(index) + " " + juce::String(x, 2) + " " + juce::String(y, 2));
    }
    void dragEnded(XyPadComponent*, int index) override { events.push_back("end " + juce::String(index)); }
};

struct PadFixture : GuiFixture
{
    PadFixture()
    {
        pad.setSize(100, 100);
        // Places the handle silently and before the listener is added, so each test starts with an
        // empty log.
        pad.setPoint(0, 1.0, 1.0, false);
        pad.addListener(&log);
    }

    DrivenPad pad{1};
    PadLog log;
};
} // namespace

using XyPad = PadFixture;

TEST_F(XyPad, APressMissingTheOnlyHandleMakesItJumpThere)
{
    // A margin of 21 px on each side leaves 100 - 42 = 58. Values grow to the right and upwards,
    // so (1, 1) sits at x 21 + 58 = 79 and y 21.
    EXPECT_EQ(pad.getInnerArea(), juce::Rectangle<float>(21.0f, 21.0f, 58.0f, 58.0f));
    EXPECT_EQ(pad.getPointPosition(0), juce::Point<float>(79.0f, 21.0f));

    pad.press(padMouse, {21, 79});
    pad.release(padMouse);
    EXPECT_EQ(log.events, (std::vector<juce::String>{"start 0", "move 0 0.00 0.00", "end 0"}));
}

TEST_F(XyPad, APressOnTheHandleStartsWithoutMovingItAndDragsClampToTheRange)
{
    // Four pixels off the handle's centre on both axes still counts as a hit, so the drag starts
    // without a move.
    pad.press(padMouse, {75, 25});
    EXPECT_EQ(log.events, std::vector<juce::String>{"start 0"});

    pad.drag(padMouse, {50, 50});
    // The handle goes to the pointer itself; the 4 px offset from the press is not kept.
    EXPECT_EQ(pad.getPointPosition(0), juce::Point<float>(50.0f, 50.0f));
    pad.drag(padMouse, {500, -300});
    EXPECT_EQ(pad.getPointX(0), 1.0);
    EXPECT_EQ(pad.getPointY(0), 1.0);
}

TEST_F(XyPad, AnIntervalSnapsTheStoredValues)
{
    pad.setXRange(0.0, 1.0, 0.25, false);
    pad.press(padMouse, {79, 21});

    struct Case
    {
        double x, stored;
    };

    for (auto c : {Case{0.6, 0.5}, Case{0.9, 1.0}, Case{0.1, 0.0}})
    {
        // Turns the wanted value into a pixel: 0.6 gives 55.8, rounded to 56, which reads back as
        // 35 / 58 = 0.603 and snaps to 0.5.
        pad.drag(padMouse, {juce::roundToInt(21.0 + 58.0 * c.x), 50});
        EXPECT_DOUBLE_EQ(pad.getPointX(0), c.stored) << c.x;
    }
}

// While one source holds the handle, another can neither move it nor end the drag.
TEST_F(XyPad, ASecondPointerIsIgnoredAndItsReleaseSendsNothing)
{
    pad.press(padMouse, {79, 21});
    pad.press(padTouch, {30, 30});
    pad.drag(padTouch, {40, 40});
    pad.release(padTouch);
    EXPECT_EQ(log.events, std::vector<juce::String>{"start 0"});
    EXPECT_EQ(pad.getPointX(0), 1.0);
}

TEST_F(XyPad, SetPointNotifiesOnlyWhenAskedAndOnlyOnChange)
{
    pad.setPoint(0, 1.0, 1.0, true);
    pad.setPoint(0, 0.5, 0.5, false);
    EXPECT_TRUE(log.events.empty());

    // The new upper limit pulls y from 0.5 down to 0.25, and this change is announced because the
    // last argument is true.
    pad.setYRange(0.0, 0.25, 0.0, true);
    EXPECT_EQ(log.events, std::vector<juce::String>{"move 0 0.50 0.25"});
}

TEST_F(XyPad, WithSeveralHandlesOnlyAHitStartsADrag)
{
    DrivenPad two(2);
    PadLog twoLog;
    two.setSize(100, 100);
    two.setPoint(1, 1.0, 0.0, false);
    two.addListener(&twoLog);

    // Unlike the pad with one handle, a miss moves nothing here, and the following drag and
    // release are silent too.
    two.press(padMouse, {50, 50});
    two.drag(padMouse, {60, 60});
    two.release(padMouse);
    EXPECT_TRUE(twoLog.events.empty());

    // Handle 1 at value (1, 0) sits at pixel (79, 79), so this press hits it.
    two.press(padMouse, {79, 79});
    two.drag(padMouse, {79, 50});
    two.release(padMouse);
    ASSERT_EQ(twoLog.events.size(), 3u);
    EXPECT_EQ(twoLog.events.front(), "start 1");
    EXPECT_EQ(twoLog.events.back(), "end 1");
}

TEST_F(XyPad, ASmallPadKeepsAnInnerExtentOfOnePixel)
{
    pad.setSize(30, 10);
    // 30 - 42 and 10 - 42 are negative, so both extents are held at 1 while the origin stays at
    // 21.
    EXPECT_EQ(pad.getInnerArea(), juce::Rectangle<float>(21.0f, 21.0f, 1.0f, 1.0f));
}
