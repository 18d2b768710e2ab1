#include "foundation/notification/AsyncBroadcaster.h"

#include <algorithm>

AsyncBroadcaster::AsyncBroadcaster(int intervalMilliseconds) : AsyncCallback(intervalMilliseconds) {}

void AsyncBroadcaster::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void AsyncBroadcaster::removeListener(Listener* listener)
{
    auto found = std::find(listeners.begin(), listeners.end(), listener);

    if (found != listeners.end())
        listeners.erase(found);
}

bool AsyncBroadcaster::hasListener(Listener* listener) const
{
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void AsyncBroadcaster::handleAsyncCallback()
{
    if (listeners.empty())
        return;

    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (hasListener(listener))
            listener->asyncBroadcasterChanged(*this);
}
