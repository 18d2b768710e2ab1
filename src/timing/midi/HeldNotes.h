#pragma once

#include <cstdint>

/**
    Counts which notes sound on which MIDI channel, so that whoever started
    them can end them: up to 15 note-ons per note and channel in 4-bit counters.

    A plain value type of fixed size: no allocation, copyable byte for byte,
    usable on the audio thread. One thread at a time. Channels are 1 to 16 and
    notes 0 to 127; calls outside those ranges are ignored (count gives 0).
*/
class HeldNotes
{
public:
    HeldNotes() noexcept { clear(); }

    // Inline: every cable that carries MIDI counts each note it passes.
    /** Counts one note-on; a counter at 15 stays at 15. */
    void noteOn(int note, int channel) noexcept
    {
        if (!isValid(note, channel))
            return;

        auto& byte = counters[channel - 1][note >> 1];
        const int shift = shiftOf(note);

        // Below 15, adding one at the nibble's lowest bit cannot carry into its neighbour.
        if (((byte >> shift) & 0x0f) != 0x0f)
        {
            byte = static_cast<std::uint8_t>(byte + (1 << shift));
            ++totals[channel - 1];
        }

        empty = 0;
        stale = 0;
    }

    /** Counts one note-off; nothing when the note is not held. */
    void noteOff(int note, int channel) noexcept
    {
        if (!isValid(note, channel))
            return;

        auto& byte = counters[channel - 1][note >> 1];
        const int shift = shiftOf(note);
        const int value = (byte >> shift) & 0x0f;

        if (value == 0)
            return;

        byte = static_cast<std::uint8_t>(byte - (1 << shift));
        --totals[channel - 1];

        if (value == 1)
            stale = 1;
    }

    int count(int note, int channel) const noexcept;
    /** The channel's total of held notes. */
    std::int16_t numHeldOnChannel(int channel) const noexcept;
    /** May refresh the empty flag after a counter dropped to 0. */
    bool isEmpty() noexcept;
    void clear() noexcept;

    /** Calls emit (note, channel) once per held count, uncounting each: the usual way to end every note. */
    template <typename Emit>
    void releaseAll(Emit&& emit) noexcept
    {
        if (isEmpty())
            return;

        for (int channel = 1; channel <= 16; ++channel)
        {
            if (numHeldOnChannel(channel) == 0)
                continue;

            for (int note = 0; note < 128; ++note)
            {
                while (count(note, channel) > 0)
                {
                    emit(note, channel);
                    noteOff(note, channel);
                }
            }
        }
    }

private:
    static bool isValid(int note, int channel) noexcept
    {
        return static_cast<unsigned>(note) < 128u && static_cast<unsigned>(channel) - 1u < 16u;
    }

    // Even notes live in the high nibble of their byte, odd notes in the low one.
    static int shiftOf(int note) noexcept { return (~note & 1) << 2; }

    // The totals and flags fill the first 64 bytes and each channel's counters 64 more: placed at
    // a cache line's start, a counted note touches two lines, its channel's and the first.
    std::int16_t totals[16];
    std::uint8_t empty;
    std::uint8_t stale;
    std::uint8_t unused[64 - 16 * sizeof(std::int16_t) - 2];
    std::uint8_t counters[16][64];
};
