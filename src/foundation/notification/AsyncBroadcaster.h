#pragma once

#include "foundation/notification/AsyncCallback.h"

#include <vector>

/**
    A change broadcaster that any thread may raise and the message thread delivers.

    triggerAsync() (inherited) raises the flag from any thread; at the next tick of
    the timer the listeners are called on the message thread, once however often
    the flag was raised. Delivery walks a copy of the listener list and skips a
    listener no longer registered at its turn; one added meanwhile waits for the
    next delivery. Listeners do not unregister themselves on destruction.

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
    void handleAsyncCallback() override;

private:
    std::vector<Listener*> listeners;
};
