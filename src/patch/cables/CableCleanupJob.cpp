/*
 * Sweeps finished connections under the message manager lock, then asks for the next call.
 */
#include "patch/cables/CableCleanupJob.h"

#include "patch/cables/ConnectionSet.h"

int CableCleanupJob::useTimeSlice()
{
    const juce::MessageManagerLock lock(juce::Thread::getCurrentThread());
    if (lock.lockWasGained())
        connections.freeFinished();

    return intervalMs;
}
