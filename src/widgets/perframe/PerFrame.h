#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_core/juce_core.h>

/**
    The editor's frame tick: widgets that follow a value without a model
    change (meters, the tempo, the undo availability, play positions) register
    here and are called once per frame. The editor's frame timer calls
    callListeners() about 30 times a second; PerFrame has no timer of its own,
    so tests and benchmarks tick it by hand.

    A listener may remove itself or another during a tick: a removed listener
    is not called again by the running tick, and the list is compacted when the
    outermost tick ends. A listener added during a tick is first called by the
    next one. A listener added twice is called twice; removing it drops every
    registration. Listeners do not unregister on destruction: each removes
    itself before it dies. Message thread only.
*/
class PerFrame
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFrame() = 0;
    };

    PerFrame() = default;

    /** Appends; no duplicate check. Never pass null. */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every registration of the listener; nothing when it has none. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    /** One frame: every listener's onFrame, in registration order. Allocates nothing. A listener's exception
        ends the tick and passes to the caller, leaving the list consistent. */
    void callListeners();

private:
    ListenerList<Listener> listeners;

    JUCE_DECLARE_NON_COPYABLE(PerFrame)
};
