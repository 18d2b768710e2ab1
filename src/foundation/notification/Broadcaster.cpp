/*
 * Hands registration to a ListenerList and notifies synchronously, so broadcast() returns after
 * its listeners have run, unless one throws.
 */
#include "foundation/notification/Broadcaster.h"

void Broadcaster::addListener(Listener* listener)
{
    listeners.add(listener);
}

void Broadcaster::removeListener(Listener* listener)
{
    listeners.removeFirst(listener);
}

bool Broadcaster::hasListener(Listener* listener) const
{
    return listeners.contains(listener);
}

void Broadcaster::broadcast()
{
    listeners.call([this](Listener& listener) { listener.broadcasterChanged(*this); });
}
