#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstddef>
#include <cstdint>
#include <memory>

class MidiCarryArena;

/**
    A list of timed MIDI events kept in juce::MidiBuffer's own byte layout, so
    that juce::MidiBufferIterator reads it, stored in a block of a
    MidiCarryArena: what a MIDI reader holds over from one slice to the next.

    Events are appended; whoever appends keeps them in time order. Appending
    past the block moves the events into storage of twice the size from the
    general heap (an allocation, as a juce::MidiBuffer grows); nothing is ever
    dropped to save it. The block goes back to the arena on destruction, which
    must outlive the buffer.

    Threads: made and destroyed on the message thread; everything else on the
    thread that owns the events, usually the audio thread. Not copyable.
*/
class MidiCarryBuffer
{
public:
    /** Takes a block from the arena; throws std::bad_alloc when it cannot. */
    explicit MidiCarryBuffer(MidiCarryArena& arena);
    ~MidiCarryBuffer();

    MidiCarryBuffer(const MidiCarryBuffer&) = delete;
    MidiCarryBuffer& operator=(const MidiCarryBuffer&) = delete;

    /**
        Appends an event after every other, its bytes kept as given: events read from a
        juce::MidiBuffer are already in the form its addEvent() keeps. Nothing happens for
        no bytes; false for a message of 65,536 bytes or more, or when growing failed.
    */
    bool add(const std::uint8_t* data, int numBytes, int samplePosition);

    void clear() noexcept { used = 0; }
    bool isEmpty() const noexcept { return used == 0; }

    /** The first event's bytes, read with MidiBufferBytes; equal to end() when empty. */
    const std::uint8_t* begin() const noexcept { return data; }
    const std::uint8_t* end() const noexcept { return data + used; }

    juce::MidiBufferIterator cbegin() const noexcept { return juce::MidiBufferIterator(data); }
    juce::MidiBufferIterator cend() const noexcept { return juce::MidiBufferIterator(data + used); }

    /** Exchanges the two buffers' events and storage. */
    void swapWith(MidiCarryBuffer& other) noexcept;

    /** The bytes the events can fill before the next append allocates. */
    std::size_t getCapacity() const noexcept { return capacity; }

private:
    bool grow(std::size_t needed) noexcept;

    MidiCarryArena* arena;
    std::uint8_t* block;
    // Null until the events outgrow the block.
    std::unique_ptr<std::uint8_t[]> grown;
    // The block or the grown storage.
    std::uint8_t* data;
    std::size_t used = 0;
    std::size_t capacity;
};
