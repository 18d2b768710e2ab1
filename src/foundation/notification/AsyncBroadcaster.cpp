/*
 * Passes registration through to a ListenerList and, once the inherited deliverIfPending() has
 * taken a raised flag, calls the listeners in registration order with this broadcaster as the
 * source.
 */
#include "foundation/notification/AsyncBroadcaster.h"

AsyncBroadcaster::AsyncBroadcaster(int intervalMilliseconds) : AsyncCallback(intervalMilliseconds) {}

void AsyncBroadcaster::addListener(Listener* listener)
{
    listeners.add(listener);
}

void AsyncBroadcaster::removeListener(Listener* listener)
{
    listeners.removeFirst(listener);
}

bool AsyncBroadcaster::hasListener(Listener* listener) const
{
    return listeners.contains(listener);
}

void AsyncBroadcaster::handleAsyncCallback()
{
    listeners.call([this](Listener& listener) { listener.asyncBroadcasterChanged(*this); });
}
