/*
 * Drives an AutoScroller over a horizontal bar with a clock the tests move by hand: pointer
 * positions go in through update, and the edge state and the bar's start are read back. Entering a
 * zone scrolls at once, while later steps come from timerCallback and depend on how far the clock
 * has moved since the last one. State 2 is the start zone, 1 the end zone and 0 neither.
 */
#include "GuiFixture.h"

#include "widgets/layout/AutoScroller.h"

#include <cstdint>

namespace
{
class AutoScrollerTest : public GuiFixture
{
protected:
    AutoScrollerTest()
    {
        target.setSize(400, 100);
        scrollBar.setRangeLimits(0.0, 10000.0, juce::dontSendNotification);
        scrollBar.setCurrentRange(5000.0, 100.0, juce::dontSendNotification);
        scrollBar.setSingleStepSize(1.0);
    }

    double start() const { return scrollBar.getCurrentRangeStart(); }

    juce::Component target;
    juce::ScrollBar scrollBar{false};
    std::int64_t now = 1000;
    // Declared last because it refers to the bar, the target and the clock, which have to be built
    // before it and outlive it.
    AutoScroller scroller{scrollBar, target, false, 40, 40, 100, 8, [this] { return now; }};
};
} // namespace

TEST_F(AutoScrollerTest, EdgeZonesAtBothEnds)
{
    struct Case
    {
        int x, state;
    };
    // With a width of 400 the zones are x < 40 and x > 360, and a pointer outside the target
    // counts for the end it has passed.
    const Case cases[] = {{0, 2}, {39, 2}, {40, 0}, {360, 0}, {361, 1}, {500, 1}, {-5, 2}};

    for (const auto& c : cases)
    {
        scroller.update({c.x, 50});
        EXPECT_EQ(scroller.getEdgeState(), c.state) << c.x;
        EXPECT_EQ(scroller.isScrolling(), c.state != 0) << c.x;
    }
}

TEST_F(AutoScrollerTest, ThePointerInTheStartZoneScrollsBackAtMostOncePerInterval)
{
    scroller.update({10, 50});
    EXPECT_EQ(start(), 4900.0);

    scroller.update({12, 50});
    scroller.timerCallback();
    // Exactly 8 elapsed is still too early; the step comes at 9.
    now += 8;
    scroller.timerCallback();
    EXPECT_EQ(start(), 4900.0) << "still within one interval";

    now += 1;
    scroller.timerCallback();
    EXPECT_EQ(start(), 4800.0);
}

TEST_F(AutoScrollerTest, TheEndZoneScrollsForwardAndLeavingTheZonesStops)
{
    scroller.update({390, 50});
    EXPECT_EQ(start(), 5100.0);
    EXPECT_TRUE(scroller.isScrolling());

    now += 100;
    scroller.update({200, 50});
    EXPECT_FALSE(scroller.isScrolling());
    EXPECT_EQ(start(), 5100.0);
}

TEST_F(AutoScrollerTest, ScrollTowardsMovesByTheStepOnlyForEdgeStates)
{
    // The clock stands still here, so direct calls are not held back by the interval: 5000 + 100 -
    // 100 - 100 = 4900.
    scroller.scrollTowards(1);
    EXPECT_EQ(start(), 5100.0);
    scroller.scrollTowards(2);
    scroller.scrollTowards(2);
    EXPECT_EQ(start(), 4900.0);
    scroller.scrollTowards(0);
    scroller.scrollTowards(3);
    EXPECT_EQ(start(), 4900.0);
}
