#pragma once

#include "foundation/notification/ListenerList.h"

#include <vector>

class ParameterReader;

/**
    Tells the editor of host-parameter values changed on any thread: it
    remembers every parameter's last seen value and, when polled from the
    editor's timer, calls the listeners of each parameter whose value moved
    (by 1e-6 or more). This is how the user interface learns of changes made
    by the host, by MIDI control or by a load.

    Message thread. The reader must outlive the monitor.
*/
class ParameterMonitor
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void parameterChanged(int index, float value) = 0;
    };

    /** Takes every parameter's current value as last seen. */
    explicit ParameterMonitor(const ParameterReader& reader);

    /** Registers the listener for every parameter. */
    void addListener(Listener* listener);

    /** Registers the listener for one parameter; each call adds an entry. */
    void addListener(int index, Listener* listener);

    /** Removes every entry of the listener; safe from inside a notification. */
    void removeListener(Listener* listener);

    /** Notifies the changes since the last poll, parameter by parameter, each
        to its listeners in registration order; true when anything changed.
    */
    bool poll();

private:
    // The parameters one registration hears of.
    struct Interest
    {
        bool all;
        int index;
    };

    const ParameterReader& reader;
    std::vector<float> lastSeen;
    ListenerList<Listener, Interest> listeners;
};
