#pragma once

#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSink.h"
#include "timing/midi/SwappedRegistry.h"

#include <atomic>

/**
    The MIDI sinks of one processor core by name (message thread: add,
    remove, contains, find; a name already present keeps its sink, remove takes
    every entry of that sink). The audio thread flushes every sink under the
    registry's spin flag, so it never allocates or frees a map or a sink.
*/
class MidiSinkRegistry : public SwappedRegistry<MidiSink>
{
public:
    explicit MidiSinkRegistry(MidiIndicators* indicators);

    MidiIndicators* getIndicators() const noexcept { return indicators; }

    /** Audio thread: the next flushAll() first sends all-notes-off through every sink. */
    void requestAllNotesOff() noexcept { allNotesOffRequested.store(true, std::memory_order_relaxed); }

    /** Audio thread: flushes every sink in name order. */
    void flushAll(double sampleRate, int delaySamples);

private:
    MidiIndicators* indicators;
    std::atomic<bool> allNotesOffRequested{false};
};
