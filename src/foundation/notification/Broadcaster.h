#pragma once

#include "foundation/notification/ListenerList.h"

/**
    Synchronous change notification for model objects.

    A watched object derives from Broadcaster and calls broadcast() after it has
    changed; every registered Listener is called at once, on the calling thread.

    A broadcast calls the listeners registered when it starts that are still
    registered at their turn; a listener added meanwhile is first called by the
    next broadcast, unless it was removed before its turn and comes back, which
    keeps its turn (ListenerAdditions::returnToOldTurn). Neither side unregisters
    on destruction: a listener must be removed before it dies.

    Not thread-safe: registration and broadcasts of one broadcaster happen on one
    thread at a time (the message thread throughout the system).
*/
class Broadcaster
{
public:
    class Listener
    {
    public:
        /** Does not remove the listener from anything it watches. */
        virtual ~Listener() = default;

        /** Called with the broadcaster that broadcast, on the broadcasting thread. */
        virtual void broadcasterChanged(Broadcaster& source) = 0;
    };

    Broadcaster() = default;

    /** Notifies nobody and does not touch the listeners. Never destroy a broadcaster while it broadcasts. */
    virtual ~Broadcaster() = default;

    Broadcaster(const Broadcaster&) = delete;
    Broadcaster& operator=(const Broadcaster&) = delete;

    /** Appends the listener; a listener added twice is called twice. Never pass null. */
    void addListener(Listener* listener);

    /** Removes the first registration of the listener; does nothing when it is not registered. */
    void removeListener(Listener* listener);

    bool hasListener(Listener* listener) const;

    /**
        Calls every listener registered now that is still registered at its turn.
        Allocates nothing. Nested broadcasts run to the end before the outer one
        goes on. A listener's exception ends the broadcast and passes to the caller.
    */
    void broadcast();

private:
    ListenerList<Listener> listeners{ListenerAdditions::returnToOldTurn};
};
