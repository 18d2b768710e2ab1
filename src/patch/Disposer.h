#pragma once

#include <algorithm>
#include <vector>

/**
    Tells its listeners that a T is going away. Disposing walks a copy of the
    listener list and skips listeners removed meanwhile. Not copyable; message
    thread.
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

    void addListener(Listener* listener) { listeners.push_back(listener); }

    /** Removes every registration of the listener. */
    void removeListener(Listener* listener)
    {
        listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
    }

    void dispose(T item)
    {
        const auto copy = listeners;

        for (auto* listener : copy)
            if (std::find(listeners.begin(), listeners.end(), listener) != listeners.end())
                listener->disposing(item);
    }

private:
    std::vector<Listener*> listeners;
};
