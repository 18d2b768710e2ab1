/*
 * Flushes every sink in one pass, adding a requested all-notes-off before each flush so that it
 * leaves in the same render.
 */
#include "timing/midi/MidiSinkRegistry.h"

MidiSinkRegistry::MidiSinkRegistry(MidiIndicators* i) : indicators(i) {}

void MidiSinkRegistry::flushAll(double sampleRate, int delaySamples)
{
    // Read once before the loop, so that every sink gets the same answer.
    const bool allOff = allNotesOffRequested.load(std::memory_order_relaxed);

    forEach(
        [&](MidiSink& sink)
        {
            if (allOff)
                sink.sendAllNotesOff(0);

            sink.flush(sampleRate, delaySamples);
        });

    allNotesOffRequested.store(false, std::memory_order_relaxed);
}
