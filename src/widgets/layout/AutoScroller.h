#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

/**
    Scrolls a view while a drag holds the pointer near one of its edges: feed
    it every drag position with update; while the pointer stays in an edge
    zone it moves the scroll bar by a number of single steps, at most once per
    interval. Owners that drive scrolling themselves use getEdgeState and
    scrollTowards. Message thread; borrows the scroll bar and the target,
    which must outlive it.
*/
class AutoScroller : private juce::Timer
{
public:
    /** Milliseconds of some steady clock; injectable for tests. */
    using Clock = std::function<std::int64_t()>;

    /** Vertical watches y against the target's height, otherwise x against its width. */
    AutoScroller(juce::ScrollBar& scrollBar, juce::Component& target, bool vertical, int startZone,
                 int endZone, int step, int intervalMs, Clock clock = {});
    ~AutoScroller() override;

    /** The pointer in the target's coordinates: scrolls at once in an edge zone and keeps scrolling on a timer. */
    void update(juce::Point<int> position);

    /** 2 in the start zone, 1 in the end zone, 0 elsewhere, for the last position. */
    int getEdgeState() const;

    /** 1 scrolls by +step, 2 by -step, anything else does nothing. */
    void scrollTowards(int edgeState);

    bool isScrolling() const { return isTimerRunning(); }

    /** One tick: scrolls when more than an interval passed since the last scroll. */
    void timerCallback() override;

private:
    int coordinate() const;
    int extent() const;

    juce::ScrollBar& scrollBar;
    juce::Component& target;
    bool vertical;
    int startZone;
    int endZone;
    int step;
    int interval;
    juce::Point<int> lastPosition;
    std::int64_t lastScrollTime = 0;
    Clock clock;
};
