#include "foundation/notification/Broadcaster.h"

#include <algorithm>

void Broadcaster::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void Broadcaster::removeListener(Listener* listener)
{
    auto found = std::find(listeners.begin(), listeners.end(), listener);

    if (found != listeners.end())
        listeners.erase(found);
}

bool Broadcaster::hasListener(Listener* listener) const
{
    return std::find(listeners.begin(), listeners.end(), listener) != listeners.end();
}

void Broadcaster::broadcast()
{
    if (listeners.empty())
        return;

    // Listeners may add or remove listeners, or broadcast again, from their
    // callbacks: walk a private copy and ask the live list who is still there.
    const auto snapshot = listeners;

    for (auto* listener : snapshot)
        if (hasListener(listener))
            listener->broadcasterChanged(*this);
}
