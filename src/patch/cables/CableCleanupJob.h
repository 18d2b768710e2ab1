#pragma once

#include <juce_events/juce_events.h>

class ConnectionSet;

/**
    Frees the runtime connection records the audio thread has let go of, every
    2000 ms on the "jobs" thread, holding the message manager lock while it
    does (the set belongs to the message thread). When the lock cannot be had
    (the message thread is shutting down) it does nothing that time.
*/
class CableCleanupJob : public juce::TimeSliceClient
{
public:
    static constexpr int intervalMs = 2000;
    static constexpr int firstCallDelayMs = 5000;

    /** The set is not owned and must outlive the job's registration. */
    explicit CableCleanupJob(ConnectionSet& connections) noexcept : connections(connections) {}

    int useTimeSlice() override;

private:
    ConnectionSet& connections;
};
