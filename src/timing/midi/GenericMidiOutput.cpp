#include "timing/midi/GenericMidiOutput.h"

GenericMidiOutput::GenericMidiOutput(const juce::String& n, MidiIndicators* i)
    : MidiSink(reservedBytes), name(n), indicators(i)
{
    pending.ensureSize(reservedBytes);
    scratch.ensureSize(reservedBytes);
}

void GenericMidiOutput::send(const juce::MidiBuffer& events, double, int delaySamples)
{
    for (const auto metadata : events)
        pendingAppender.add(metadata.data, metadata.numBytes, metadata.samplePosition + delaySamples);

    if (indicators != nullptr && !events.isEmpty())
        indicators->signalMidiOut();
}

void GenericMidiOutput::sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples)
{
    // Nothing waiting and nothing to move: the collected events become the pending ones as they
    // are, and the collection takes the emptied buffer (reserved alike: the sink's collection is made
    // with the same reserve, and whichever grew keeps its size) in exchange.
    if (delaySamples != 0 || !pending.isEmpty())
    {
        MidiSink::sendAndClear(collected, sampleRate, delaySamples);
        return;
    }

    if (collected.getBuffer().isEmpty())
        return;

    pendingAppender.swapWith(collected);
    collected.clear();

    if (indicators != nullptr)
        indicators->signalMidiOut();
}

void GenericMidiOutput::takeBlock(juce::MidiBuffer& output, int numSamples)
{
    if (pending.isEmpty())
        return;

    MidiAppender taken(output);
    scratchAppender.clear();
    taken.addDue(pending, numSamples, scratchAppender);
    pendingAppender.swapWith(scratchAppender);
    scratchAppender.clear();
}
