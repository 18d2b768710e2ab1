/*
 * Hands one sample rate to the sources of the registry and has each fill its events once per
 * slice, walking them under the spin flag.
 */
#include "timing/midi/MidiSourceRegistry.h"

#include <cmath>

MidiSourceRegistry::MidiSourceRegistry(MidiIndicators* i) : indicators(i) {}

void MidiSourceRegistry::add(const juce::String& name, std::shared_ptr<MidiSource> source)
{
    // Prepared before the swap shows it to the audio thread, so its first fillBlock() finds a
    // rate.
    source->prepare(sampleRate);
    SwappedRegistry::add(name, std::move(source));
}

void MidiSourceRegistry::setSampleRate(double rate)
{
    if (rate == sampleRate && !std::isnan(rate))
        return;

    sampleRate = rate;
    forEach([rate](MidiSource& source) { source.prepare(rate); });
}

void MidiSourceRegistry::fillAll(const juce::MidiBuffer& hostMidi, int numSamples)
{
    forEach([&](MidiSource& source) { source.fillBlock(hostMidi, numSamples); });
}
