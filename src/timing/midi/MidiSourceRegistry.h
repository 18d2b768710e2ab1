#pragma once

#include "timing/midi/MidiCarryArena.h"
#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/SwappedRegistry.h"

/**
    The MIDI sources of one processor core by name, changed copy-on-write on
    the message thread like the sink registry; the audio thread fills every
    source once per slice under the spin flag. It also holds the storage in
    which the readers of its sources carry events from one slice to the next.
*/
class MidiSourceRegistry : public SwappedRegistry<MidiSource>
{
public:
    explicit MidiSourceRegistry(MidiIndicators* indicators);

    MidiIndicators* getIndicators() const noexcept { return indicators; }

    /** Message thread. Prepares the source with the current rate; a name already present keeps its source. */
    void add(const juce::String& name, std::shared_ptr<MidiSource> source);

    /** When the processor is prepared: a changed rate prepares every source. */
    void setSampleRate(double rate);
    double getSampleRate() const noexcept { return sampleRate; }

    /** Audio thread, once per slice: every source's fillBlock. */
    void fillAll(const juce::MidiBuffer& hostMidi, int numSamples);

    /** Where the readers of these sources keep the events they carry into the next slice. */
    MidiCarryArena& getCarryArena() noexcept { return carryArena; }

private:
    MidiIndicators* indicators;
    double sampleRate = 44100.0;
    MidiCarryArena carryArena;
};
