#include "timing/midi/GenericMidiOutput.h"

GenericMidiOutput::GenericMidiOutput(const juce::String& n, MidiIndicators* i) : name(n), indicators(i)
{
    pending.ensureSize(16384);
    scratch.ensureSize(16384);
}

void GenericMidiOutput::send(const juce::MidiBuffer& events, double, int delaySamples)
{
    for (const auto metadata : events)
        pending.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition + delaySamples);

    if (indicators != nullptr && !events.isEmpty())
        indicators->signalMidiOut();
}

void GenericMidiOutput::takeBlock(juce::MidiBuffer& output, int numSamples)
{
    scratch.clear();

    for (const auto metadata : pending)
    {
        if (metadata.samplePosition < numSamples)
            output.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition);
        else
            scratch.addEvent(metadata.data, metadata.numBytes, metadata.samplePosition - numSamples);
    }

    pending.swapWith(scratch);
    scratch.clear();
}
