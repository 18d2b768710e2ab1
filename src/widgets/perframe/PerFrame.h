#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_events/juce_events.h>

/**
    The editor's frame tick: widgets that poll a value (meters, the tempo, the
    undo availability) register here and are called once per frame, first
    10 ms after the tick starts and then every 33 ms. A listener may remove
    itself or another during a tick; the removal takes effect at once for the
    rest of that tick and the list is tidied when the tick ends. A listener
    added during a tick is first called by the next one. Message thread.
*/
class PerFrame : private juce::Timer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFrame() = 0;
    };

    static constexpr int firstTickMilliseconds = 10;
    static constexpr int frameMilliseconds = 33;

    /** Starts ticking unless told not to (tests and benchmarks tick by hand). */
    explicit PerFrame(bool startTicking = true);
    ~PerFrame() override;

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** One frame: every listener's onFrame, in registration order. */
    void tick();

private:
    void timerCallback() override;

    ListenerList<Listener> listeners;
    bool first = true;

    JUCE_DECLARE_NON_COPYABLE(PerFrame)
};
