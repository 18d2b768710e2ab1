#pragma once

#include "foundation/notification/AsyncCallback.h"
#include "foundation/notification/ListenerList.h"

/**
    A change broadcaster that any thread may raise and the message thread delivers.

    triggerAsync() (inherited) raises the flag from any thread; at the next tick of
    the timer the listeners are called on the message thread, once however often
    the flag was raised. Delivery calls the listeners registered when it starts
    that are still registered at their turn; one added meanwhile waits for the next
    delivery (ListenerAdditions::returnToOldTurn). Listeners do not unregister
    themselves on destruction.

    Registration: message thread only.
*/
class AsyncBroadcaster : public AsyncCallback
{
public:
    class Listener
    {
    public:
        /** Does not unregister. */
        virtual ~Listener() = default;

        /** Message thread. */
        virtual void asyncBroadcasterChanged(AsyncBroadcaster& source) = 0;
    };

    /** Starts the timer with that interval; message thread. */
    explicit AsyncBroadcaster(int intervalMilliseconds);

    /** Appends; no duplicate check. Never pass null. */
    void addListener(Listener* listener);

    /** Removes the first equal entry, keeping the order of the rest; nothing when absent. */
    void removeListener(Listener* listener);

    bool hasListener(Listener* listener) const;

protected:
    /** Allocates nothing. */
    void handleAsyncCallback() override;

private:
    ListenerList<Listener> listeners{ListenerAdditions::returnToOldTurn};
};
