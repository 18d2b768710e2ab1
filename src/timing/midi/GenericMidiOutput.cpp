#include "timing/midi/GenericMidiOutput.h"

#include "foundation/logging/PrintBuffer.h"

#include <charconv>
#include <cstring>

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
    : MidiSink(reservedBytes, Overflow::count), name(n), indicators(i)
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

void GenericMidiOutput::reportDrops() noexcept
{
    const auto dropped = getDroppedEvents();
    if (dropped == reportedDrops)
        return;

    // Formatted on the stack: the audio thread prints without allocating.
    constexpr const char prefix[] = "Host MIDI output full: ";
    constexpr const char suffix[] = " events dropped";
    char line[96];
    std::memcpy(line, prefix, sizeof(prefix) - 1);
    char* at = line + sizeof(prefix) - 1;
    at = std::to_chars(at, line + sizeof(line) - sizeof(suffix), dropped - reportedDrops).ptr;
    std::memcpy(at, suffix, sizeof(suffix) - 1);
    at += sizeof(suffix) - 1;
    auto* lines = console.load(std::memory_order_acquire);
    if (lines != nullptr && lines->print(line, (int)(at - line), 0) < 0)
        return; // the console is full: told at a later flush
    reportedDrops = dropped;
}

void GenericMidiOutput::sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples)
{
    deliver(collected, sampleRate, delaySamples);
    reportDrops();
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
