/*
 * Turns drag positions into repeated scroll steps. Each update stores the position and, in an edge
 * zone, runs one tick at once and starts the timer. Later ticks reuse the stored position, so
 * scrolling goes on while the pointer rests, until an update outside the zones or destruction
 * stops it.
 */
#include "widgets/layout/AutoScroller.h"

AutoScroller::AutoScroller(juce::ScrollBar& scrollBarToMove, juce::Component& targetToWatch, bool isVertical,
                           int startZoneSize, int endZoneSize, int stepsPerScroll, int intervalMs,
                           Clock clockToUse)
    : scrollBar(scrollBarToMove),
      target(targetToWatch),
      vertical(isVertical),
      startZone(startZoneSize),
      endZone(endZoneSize),
      step(stepsPerScroll),
      interval(intervalMs),
      clock(clockToUse ? std::move(clockToUse) : Clock([] { return (std::int64_t)juce::Time::currentTimeMillis(); }))
{
}

AutoScroller::~AutoScroller()
{
    stopTimer();
}

int AutoScroller::coordinate() const
{
    return vertical ? lastPosition.y : lastPosition.x;
}

int AutoScroller::extent() const
{
    return vertical ? target.getHeight() : target.getWidth();
}

void AutoScroller::update(juce::Point<int> position)
{
    stopTimer();
    lastPosition = position;

    const auto c = coordinate();
    // Both borders count as outside the zones: with an extent of 200 and zones of 20, positions 20
    // to 180 stop the scrolling, while 19 and 181 scroll.
    if (c >= startZone && c <= extent() - endZone)
        return;

    timerCallback();
    startTimer(interval);
}

int AutoScroller::getEdgeState() const
{
    const auto c = coordinate();

    if (c < startZone)
        return 2;

    if (c > extent() - endZone)
        return 1;

    return 0;
}

void AutoScroller::scrollTowards(int edgeState)
{
    if (edgeState == 1)
        scrollBar.moveScrollbarInSteps(step, juce::sendNotificationAsync);
    else if (edgeState == 2)
        scrollBar.moveScrollbarInSteps(-step, juce::sendNotificationAsync);
}

void AutoScroller::timerCallback()
{
    const auto now = clock();
    // Every update restarts the timer and ticks at once, so this check is what keeps fast drag
    // events from scrolling faster than the interval.
    if (now - lastScrollTime <= interval)
        return;

    scrollTowards(getEdgeState());
    lastScrollTime = now;
}
