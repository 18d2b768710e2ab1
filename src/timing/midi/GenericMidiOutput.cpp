#include "timing/midi/GenericMidiOutput.h"

namespace
{
constexpr int eventHeaderBytes = (int)(sizeof(juce::int32) + sizeof(juce::uint16));

// Every buffer of the exchange was reserved for reservedBytes, and none ever holds more.
bool hasRoomFor(const juce::MidiBuffer& buffer, int numBytes) noexcept
{
    return buffer.data.size() + eventHeaderBytes + numBytes <= GenericMidiOutput::reservedBytes;
}
} // namespace

GenericMidiOutput::GenericMidiOutput(const juce::String& n, MidiIndicators* i)
    : MidiSink(reservedBytes, Overflow::count, "Host MIDI output"), name(n), indicators(i)
{
    pending.ensureSize(reservedBytes);
    scratch.ensureSize(reservedBytes);
}

void GenericMidiOutput::send(const juce::MidiBuffer& events, double, int delaySamples)
{
    int refused = 0;
    for (const auto metadata : events)
    {
        if (hasRoomFor(pending, metadata.numBytes))
            pendingAppender.add(metadata.data, metadata.numBytes, metadata.samplePosition + delaySamples);
        else
            ++refused;
    }
    if (refused > 0)
        countDropped(refused);

    if (indicators != nullptr && !events.isEmpty())
        indicators->signalMidiOut();
}

void GenericMidiOutput::sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples)
{
    deliver(collected, sampleRate, delaySamples);
    reportDrops(console.load(std::memory_order_acquire));
}

void GenericMidiOutput::deliver(MidiAppender& collected, double sampleRate, int delaySamples)
{
    // Nothing waiting and nothing to move: the collected events become the pending ones as they
    // are, and the collection takes the emptied buffer (reserved alike: the sink's collection is made
    // with the same reserve) in exchange.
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

    for (const auto metadata : pending)
    {
        if (metadata.samplePosition < numSamples)
            taken.add(metadata.data, metadata.numBytes, metadata.samplePosition);
        else // what stays is part of what was pending, so it fits where the pending events did
            scratchAppender.add(metadata.data, metadata.numBytes, metadata.samplePosition - numSamples);
    }

    pendingAppender.swapWith(scratchAppender);
    scratchAppender.clear();
}
