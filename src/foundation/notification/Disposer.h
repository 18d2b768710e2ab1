#pragma once

#include "foundation/notification/ListenerList.h"

/**
    Tells its listeners that a T is going away. dispose() calls the listeners
    registered when it starts that are still registered at their turn; one added
    meanwhile waits for the next disposal (ListenerAdditions::returnToOldTurn).
    Allocates nothing per disposal. Not copyable; message thread.
*/
template <typename T>
class Disposer
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void disposing(T item) = 0;
    };

    Disposer() = default;
    Disposer(const Disposer&) = delete;
    Disposer& operator=(const Disposer&) = delete;

    void addListener(Listener* listener) { listeners.add(listener); }

    /** Removes every registration of the listener. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

    void dispose(T item)
    {
        listeners.call([&item](Listener& listener) { listener.disposing(item); });
    }

private:
    ListenerList<Listener> listeners{ListenerAdditions::returnToOldTurn};
};
