/*
 * Covers the division of an area into two panes and the bar that moves it. SplitterLayout keeps a
 * wanted position and works out the actual one from its limits and the current area, while
 * SplitterBar turns pointer travel into requests to the layout and tells its listeners. A layout
 * needs its bounds before a bar is dragged, since the space available limits the division. The bar
 * does not place itself: whoever listens has to lay out the panes and set the bar's bounds again.
 */
#include "GuiFixture.h"

#include "widgets/layout/SplitterBar.h"

#include <functional>
#include <vector>

namespace
{
struct SplitterLog : SplitterBar::Listener
{
    std::vector<juce::String> events;
    void splitterDragStarted(SplitterBar*) override { events.push_back("start"); }
    // Keeps the requested position as text between "start" and "end", so one comparison checks
    // both the values and the order of the calls.
    void splitterDragged(SplitterBar*, int requested) override { events.push_back(juce::String(requested)); }
    void splitterDragEnded(SplitterBar*) override { events.push_back("end"); }
};

struct Panes
{
    juce::Component first, bar, second;

    void layOut(SplitterLayout& layout, juce::Rectangle<int> area)
    {
        layout.setBounds(area);
        layout.layOut(&first, &bar, &second);
    }
};

// Source indices tell pointers apart, which lets a test interleave two of them on one bar.
constexpr int splitterMouse = 0;
constexpr int splitterTouch = 1;

/** Drives the bar per source index, as JUCE's mouse events would. */
struct DrivenBar : SplitterBar
{
    using SplitterBar::SplitterBar;
    // Positions are relative to the bar, and left is false for a press with another button.
    void press(int source, juce::Point<int> at, bool left = true) { pointerDown(source, at, left); }
    void drag(int source, juce::Point<int> at, bool left = true) { pointerDrag(source, at, left); }
    void release(int source, bool left = true) { pointerUp(source, left); }
};
} // namespace

using SplitterLayouts = GuiFixture;

TEST_F(SplitterLayouts, PanesAndBarForEachOrientationAndEnd)
{
    struct Case
    {
        int vertical, position, fromEnd;
        juce::Rectangle<int> first, bar, second;
    };

    // The panes are 4 apart, and the bar overlaps both of them to be easier to hit. In the first
    // case the gap is 100 to 104 and the bar covers 98 to 106, 2 more on each side; the horizontal
    // bars take 4 more on each side. With fromEnd set, the position is the size of the first pane
    // measured from the right or bottom.
    const Case cases[] = {
        {1, 100, 0, {0, 0, 100, 200}, {98, 0, 8, 200}, {104, 0, 196, 200}},
        {1, 100, 1, {200, 0, 100, 200}, {194, 0, 8, 200}, {0, 0, 196, 200}},
        {0, 50, 0, {0, 0, 300, 50}, {0, 46, 300, 12}, {0, 54, 300, 146}},
        {0, 50, 1, {0, 150, 300, 50}, {0, 142, 300, 12}, {0, 0, 300, 146}},
    };

    for (const auto& c : cases)
    {
        SplitterLayout layout(c.vertical, 4, c.position, c.fromEnd, 0);
        Panes panes;
        panes.layOut(layout, {0, 0, 300, 200});
        EXPECT_EQ(panes.first.getBounds(), c.first) << c.vertical << c.fromEnd;
        EXPECT_EQ(panes.bar.getBounds(), c.bar) << c.vertical << c.fromEnd;
        EXPECT_EQ(panes.second.getBounds(), c.second) << c.vertical << c.fromEnd;
    }
}

TEST_F(SplitterLayouts, TheWantedPositionSurvivesShrinkingAndComesBackOnGrowing)
{
    SplitterLayout layout(1, 4, 20, 0, 50);
    EXPECT_EQ(layout.getPosition(), 50) << "raised to the minimum";

    layout.setPosition(250);
    Panes panes;
    // 250 does not fit into 200, so the first pane gets 200 - 4 = 196 and the second nothing. The
    // wanted 250 is kept apart from this, or growing the area could not bring it back.
    panes.layOut(layout, {0, 0, 200, 100});
    EXPECT_EQ(layout.getActualPosition(), 196);
    EXPECT_EQ(panes.first.getWidth(), 196);
    EXPECT_EQ(panes.second.getWidth(), 0);
    EXPECT_EQ(layout.getPosition(), 250);

    panes.layOut(layout, {0, 0, 400, 100});
    EXPECT_EQ(panes.first.getWidth(), 250);

    layout.setPosition(10);
    EXPECT_EQ(layout.getPosition(), 50);
    layout.setMaximum(40);
    EXPECT_EQ(layout.getPosition(), 50) << "the minimum wins over a lower maximum";
    // The minimum has to go down first, because it would win over a maximum of 30 as well.
    layout.setMinimum(0);
    layout.setMaximum(30);
    EXPECT_EQ(layout.getPosition(), 30);
}

using SplitterBars = GuiFixture;

TEST_F(SplitterBars, DraggingPastTheMinimumReportsTheUnclampedRequest)
{
    SplitterLayout layout(1, 4, 100, 0, 60);
    layout.setBounds({0, 0, 300, 200});
    DrivenBar bar(layout);
    SplitterLog log;
    bar.addListener(&log);

    bar.press(splitterMouse, {4, 50});
    // Nothing moves the bar in this test, so travel is the plain difference of the coordinates:
    // -16 - 4 = -20, which takes 100 to 80.
    bar.drag(splitterMouse, {-16, 50});
    EXPECT_EQ(layout.getPosition(), 80);
    // A travel of -70 asks for 30. Listeners hear the 30, while the layout stops at its minimum of
    // 60.
    bar.drag(splitterMouse, {-66, 50});
    bar.drag(splitterMouse, {-66, 50});
    bar.release(splitterMouse);

    EXPECT_EQ(log.events, (std::vector<juce::String>{"start", "80", "30", "30", "end"}))
        << "every drag event is told, even when nothing changed";
    EXPECT_EQ(layout.getPosition(), 60);
    EXPECT_EQ(layout.getActualPosition(), 60);
}

TEST_F(SplitterBars, DraggingAFromEndBarToTheRightMakesTheFirstPaneSmaller)
{
    SplitterLayout layout(1, 4, 100, 1, 0);
    layout.setBounds({0, 0, 300, 200});
    DrivenBar bar(layout);

    bar.press(splitterMouse, {4, 50});
    // The first pane lies on the right, so moving by +20 takes 20 off its size: 100 becomes 80.
    bar.drag(splitterMouse, {24, 50});
    EXPECT_EQ(layout.getActualPosition(), 80);
}

TEST_F(SplitterBars, ARightPressStartsNothingAndBlocksOtherPointersUntilItsRelease)
{
    SplitterLayout layout(0, 4, 100, 0, 0);
    layout.setBounds({0, 0, 300, 200});
    DrivenBar bar(layout);
    SplitterLog log;
    bar.addListener(&log);

    // This bar is horizontal, so the y coordinates count. The right press claims the bar for the
    // mouse without starting a drag.
    bar.press(splitterMouse, {50, 4}, false);
    bar.drag(splitterMouse, {50, 40}, false);
    // The touch source is turned away for its whole press, drag and release, because the mouse has
    // not let go yet.
    bar.press(splitterTouch, {50, 4});
    bar.drag(splitterTouch, {50, 40});
    bar.release(splitterTouch);
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(layout.getPosition(), 100);

    bar.release(splitterMouse, false);
    EXPECT_TRUE(log.events.empty()) << "the release of a right press ends nothing";

    bar.press(splitterTouch, {50, 4});
    bar.drag(splitterTouch, {50, 14});
    EXPECT_EQ(log.events, (std::vector<juce::String>{"start", "110"})) << "free again after the release";
}

TEST_F(SplitterBars, ABarThatFollowsTheDragMovesTheDivisionByThePointersWholeTravel)
{
    // JUCE gives both the pointer and the press relative to where the bar is at each event.
    SplitterLayout layout(1, 4, 100, 0, 0);
    Panes panes;
    SplitterBar bar(layout);
    panes.layOut(layout, {0, 0, 300, 200});
    bar.setBounds(panes.bar.getBounds());
    // Moves the bar during the drag as a real window would, which changes the origin of the
    // coordinates of the next event.
    struct Follow : SplitterBar::Listener
    {
        std::function<void()> layOut;
        void splitterDragStarted(SplitterBar*) override {}
        void splitterDragged(SplitterBar*, int) override { layOut(); }
        void splitterDragEnded(SplitterBar*) override {}
    } follow;
    follow.layOut = [&]
    {
        panes.layOut(layout, {0, 0, 300, 200});
        bar.setBounds(panes.bar.getBounds());
    };
    bar.addListener(&follow);

    // In the coordinates of the parent, which stay put while the bar moves.
    const juce::Point<int> press{100, 50};
    auto pointerAt = [&](juce::Point<int> inParent)
    {
        // Both points are taken from the bar's position at the time of the call, so an event has
        // to be built just before it is sent.
        const auto at = (inParent - bar.getPosition()).toFloat();
        const auto down = (press - bar.getPosition()).toFloat();
        const auto now = juce::Time::getCurrentTime();
        return juce::MouseEvent(
            juce::Desktop::getInstance().getMainMouseSource(), at,
            juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier),
            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
            juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
            juce::MouseInputSource::defaultTiltY, &bar, &bar, now, down, now, 1, at != down);
    };

    bar.mouseDown(pointerAt(press));
    // At 150 the bar has already moved to x = 118: the pointer is at 32 and the press at -18, a
    // travel of 50, giving 100 + 50. Using the press position of the first event, 2, would give
    // 130 instead. The last step goes back, to show that travel counts from the press and not from
    // the previous event.
    for (int x : {120, 150, 130})
    {
        bar.mouseDrag(pointerAt({x, 50}));
        EXPECT_EQ(layout.getPosition(), x) << "the division stays under the pointer";
    }
    bar.mouseUp(pointerAt({130, 50}));
}
