#pragma once

#include <juce_events/juce_events.h>

/**
    While it lives, hands the window system's events that its client library
    has already read off the connection, but nobody has taken, to the program
    at once. JUCE's loop waits for the connection to become readable, so
    events that another call read ahead (a repaint that looks for its
    completion reads everything that has arrived) would otherwise wait there
    for the next event: keys typed fast into a search that has just opened
    showed only when the next key came. A check every few milliseconds, and
    nothing on systems without such a connection. Message thread.
*/
class QueuedEventsDrain : private juce::Timer
{
public:
    QueuedEventsDrain();
    ~QueuedEventsDrain() override;

    /** Hands over what is queued now; true when there was something. */
    static bool drainNow();

private:
    void timerCallback() override;
};
