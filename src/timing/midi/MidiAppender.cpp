/*
 * Appends events straight to the byte storage of a juce::MidiBuffer when they are not earlier than
 * its last event, and leaves the others to addEvent(). The remembered last time decides between
 * the two paths, so it has to change together with the buffer. An event sent down the slower path
 * goes in before the last one, which leaves that time correct.
 */
#include "timing/midi/MidiAppender.h"

#include <cstring>
#include <utility>

namespace
{
// Each stored event is a 4-byte position, a 2-byte length and then the message, so a three-byte
// note takes 9 bytes.
constexpr int eventHeaderBytes = static_cast<int>(sizeof(juce::int32) + sizeof(juce::uint16));

/** The bytes juce::MidiBuffer::addEvent() keeps of a message: its own rule, restated here. */
int storedLength(const juce::uint8* data, int maxBytes) noexcept
{
    const auto first = static_cast<unsigned int>(*data);

    if (first == 0xf0 || first == 0xf7)
    {
        // A system exclusive message is kept up to and including its first 0xf7, or whole if there
        // is none.
        int i = 1;

        while (i < maxBytes)
            if (data[i++] == 0xf7)
                break;

        return i;
    }

    if (first == 0xff)
    {
        if (maxBytes == 1)
            return 1;

        const auto length = juce::MidiMessage::readVariableLengthValue(data + 1, maxBytes - 1);
        // Type byte, length field and content: for ff 51 03 and three data bytes this gives 3 + 2
        // + 1 = 6.
        return juce::jmin(maxBytes, length.value + 2 + length.bytesUsed);
    }

    if (first >= 0x80)
        return juce::jmin(maxBytes,
                          juce::MidiMessage::getMessageLengthFromFirstByte(static_cast<juce::uint8>(first)));

    // Without a leading status byte nothing is stored, and add() still reports success.
    return 0;
}
} // namespace

MidiAppender::MidiAppender(juce::MidiBuffer& buffer) noexcept : target(buffer)
{
    resync();
}

bool MidiAppender::add(const void* data, int maxBytes, int samplePosition)
{
    // Nothing to read, or an event that goes before the last one: addEvent() decides as ever.
    if (maxBytes <= 0 || samplePosition < lastTime)
        return target.addEvent(data, maxBytes, samplePosition);

    const auto* bytes = static_cast<const juce::uint8*>(data);
    const int numBytes = storedLength(bytes, maxBytes);

    if (numBytes <= 0)
        return true;

    // The length field has 16 bits, so a longer message cannot be described.
    if (numBytes > 0xffff)
        return false;

    auto& storage = target.data;
    const int offset = storage.size();
    storage.insertMultiple(offset, 0, eventHeaderBytes + numBytes);

    auto* d = storage.begin() + offset;
    juce::writeUnaligned<juce::int32>(d, samplePosition);
    juce::writeUnaligned<juce::uint16>(d + sizeof(juce::int32), static_cast<juce::uint16>(numBytes));
    std::memcpy(d + eventHeaderBytes, bytes, static_cast<std::size_t>(numBytes));

    lastTime = samplePosition;
    return true;
}

void MidiAppender::addEvents(const juce::MidiBuffer& source, int startSample, int numSamples,
                             int sampleDeltaToAdd)
{
    for (auto i = source.findNextSamplePosition(startSample); i != source.cend(); ++i)
    {
        const auto event = *i;

        // Events lie in time order, so the first one past the range ends the copy.
        if (numSamples >= 0 && event.samplePosition >= startSample + numSamples)
            break;

        add(event.data, event.numBytes, event.samplePosition + sampleDeltaToAdd);
    }
}

void MidiAppender::clear() noexcept
{
    target.clear();
    lastTime = emptyTime;
}

void MidiAppender::resync() noexcept
{
    lastTime = target.isEmpty() ? emptyTime : target.getLastEventTime();
}

void MidiAppender::swapWith(MidiAppender& other) noexcept
{
    target.swapWith(other.target);
    // The times travel with the contents, which spares both sides a resync().
    std::swap(lastTime, other.lastTime);
}

void MidiAppender::addDue(const juce::MidiBuffer& held, int numSamples, MidiAppender& rest)
{
    // With numSamples 512, an event at 100 is added here at 100 and one at 600 goes to rest at 88.
    // The held buffer must be neither of the two being filled, as appending can move the bytes
    // being read.
    for (const auto event : held)
    {
        if (event.samplePosition < numSamples)
            add(event.data, event.numBytes, event.samplePosition);
        else
            rest.add(event.data, event.numBytes, event.samplePosition - numSamples);
    }
}
