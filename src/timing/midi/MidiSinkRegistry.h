#pragma once

#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSink.h"
#include "timing/midi/SpinFlag.h"

#include <map>
#include <memory>

/**
    The MIDI sinks of one processor core by name. The message thread changes
    the map copy-on-write and swaps it in under a one-byte spin flag; the audio
    thread holds the flag while it flushes every sink, so it never allocates
    or frees a map or a sink.
*/
class MidiSinkRegistry
{
public:
    using Map = std::map<juce::String, std::shared_ptr<MidiSink>>;

    explicit MidiSinkRegistry(MidiIndicators* indicators);

    MidiIndicators* getIndicators() const noexcept { return indicators; }

    /** Message thread. A name already present keeps its sink. */
    void add(const juce::String& name, std::shared_ptr<MidiSink> sink);
    /** Message thread. Removes every entry of that sink. */
    void remove(const MidiSink* sink);
    bool contains(const juce::String& name) const;
    /** Message thread; empty when absent. */
    std::shared_ptr<MidiSink> find(const juce::String& name) const;

    /** Audio thread: the next flushAll() first sends all-notes-off through every sink. */
    void requestAllNotesOff() noexcept { allNotesOffRequested.store(true, std::memory_order_relaxed); }

    /** Audio thread: flushes every sink in name order. */
    void flushAll(double sampleRate, int delaySamples);

private:
    MidiIndicators* indicators;
    std::shared_ptr<Map> current;
    std::atomic<bool> allNotesOffRequested{false};
    SpinFlag spin;
};
