#pragma once

#include "values/heap/MidiObjects.h"

#include <array>
#include <cstdint>

namespace operators
{

/**
    Remembers, for each note that an operator let through, where it went (and
    what it became), so that its note-off can be sent the same way after the
    operator's control has changed.

    A note is known by its key byte (the key in bits 0 to 6, bit 7 set for an
    uncoupled note) and its channel; the payload is the operator's own record
    (an outlet index, a key, a delay). At most 128 records, held inline, so the
    list never allocates: a record offered to a full list is dropped and the
    note's later note-off finds nothing. Records keep arrival order; lookups
    take the first match. Audio thread only.
*/
template <typename Payload>
class NoteMatchList
{
public:
    static constexpr int capacity = 128;

    static std::uint8_t keyByteOf(int key, bool uncoupled) noexcept
    {
        return static_cast<std::uint8_t>((key & 0x7f) | (uncoupled ? 0x80 : 0));
    }

    static std::uint8_t keyByteOf(const vm::NoteObj& note) noexcept
    {
        return keyByteOf(note.getKey(), note.isUncoupled());
    }

    int size() const noexcept { return count; }
    bool isFull() const noexcept { return count >= capacity; }

    /** Appends a record; a full list keeps nothing. */
    void append(const vm::NoteObj& note, const Payload& payload) noexcept
    {
        append(keyByteOf(note), static_cast<std::uint8_t>(note.getChannel()), payload);
    }

    void append(std::uint8_t keyByte, std::uint8_t channel, const Payload& payload) noexcept
    {
        if (isFull())
            return;
        records[static_cast<std::size_t>(count++)] = {keyByte, channel, payload};
    }

    /** Removes the first record of the note (uncoupled flag included) and gives its payload. */
    bool takeForNoteOff(const vm::NoteObj& note, Payload& payload) noexcept
    {
        return take(keyByteOf(note), static_cast<std::uint8_t>(note.getChannel()), nullptr, payload);
    }

    /** As above, and only a record whose payload equals `required` (the N-to-1 switch's inlet). */
    bool takeForNoteOff(const vm::NoteObj& note, const Payload& required, Payload& payload) noexcept
    {
        return take(keyByteOf(note), static_cast<std::uint8_t>(note.getChannel()), &required, payload);
    }

    /** The first record of the key on the channel, whatever its uncoupled bit; not removed. */
    bool peekForPressure(int key, int channel, Payload& payload) const noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const auto& record = records[static_cast<std::size_t>(n)];
            if ((record.keyByte & 0x7f) == (key & 0x7f) && record.channel == channel)
            {
                payload = record.payload;
                return true;
            }
        }
        return false;
    }

    void clear() noexcept { count = 0; }

private:
    struct Record
    {
        std::uint8_t keyByte;
        std::uint8_t channel;
        Payload payload;
    };

    bool take(std::uint8_t keyByte, std::uint8_t channel, const Payload* required, Payload& payload) noexcept
    {
        for (int n = 0; n < count; ++n)
        {
            const auto& record = records[static_cast<std::size_t>(n)];
            if (record.keyByte != keyByte || record.channel != channel)
                continue;
            if (required != nullptr && !(record.payload == *required))
                continue;

            payload = record.payload;
            for (int k = n + 1; k < count; ++k)
                records[static_cast<std::size_t>(k - 1)] = records[static_cast<std::size_t>(k)];
            --count;
            return true;
        }
        return false;
    }

    std::array<Record, capacity> records{};
    int count = 0;
};

} // namespace operators
