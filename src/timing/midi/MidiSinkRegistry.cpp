#include "timing/midi/MidiSinkRegistry.h"

MidiSinkRegistry::MidiSinkRegistry(MidiIndicators* i) : indicators(i) {}

void MidiSinkRegistry::flushAll(double sampleRate, int delaySamples)
{
    const bool allOff = allNotesOffRequested.load(std::memory_order_relaxed);
    auto* lines = console.load(std::memory_order_acquire);

    forEach(
        [&](MidiSink& sink)
        {
            if (allOff)
                sink.sendAllNotesOff(0);

            sink.flush(sampleRate, delaySamples);
            sink.reportDrops(lines);
        });

    allNotesOffRequested.store(false, std::memory_order_relaxed);
}
