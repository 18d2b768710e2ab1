#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

/**
    Reads the events of a juce::MidiBuffer straight from its bytes, where each
    event is a 32-bit sample position, a 16-bit length and the message, one
    after another (the layout MidiAppender and MidiCarryBuffer write too).

    All inline, so that a reader that walks the same events for hundreds of
    operators makes no call per event. A pointer to an event must point at the
    start of one; the end pointer of a buffer is not an event.
*/
struct MidiBufferBytes
{
    static constexpr int headerBytes = static_cast<int>(sizeof(juce::int32) + sizeof(juce::uint16));

    static const juce::uint8* begin(const juce::MidiBuffer& buffer) noexcept { return buffer.data.begin(); }
    static const juce::uint8* end(const juce::MidiBuffer& buffer) noexcept { return buffer.data.end(); }

    static int timeOf(const juce::uint8* event) noexcept { return juce::readUnaligned<juce::int32>(event); }

    static int sizeOf(const juce::uint8* event) noexcept
    {
        return juce::readUnaligned<juce::uint16>(event + sizeof(juce::int32));
    }

    static const juce::uint8* dataOf(const juce::uint8* event) noexcept { return event + headerBytes; }
    static const juce::uint8* next(const juce::uint8* event) noexcept
    {
        return dataOf(event) + sizeOf(event);
    }
};
