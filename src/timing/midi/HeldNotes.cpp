#include "timing/midi/HeldNotes.h"

#include <cstring>

namespace
{
// Even notes live in the high nibble of their byte, odd notes in the low one.
int shiftOf(int note) noexcept
{
    return (note & 1) == 0 ? 4 : 0;
}
} // namespace

void HeldNotes::noteOn(int note, int channel) noexcept
{
    if (!isValid(note, channel))
        return;

    auto& byte = counters[channel - 1][note / 2];
    const int shift = shiftOf(note);
    const int value = (byte >> shift) & 0x0f;

    if (value <= 14)
    {
        byte = static_cast<std::uint8_t>((byte & ~(0x0f << shift)) | ((value + 1) << shift));
        ++totals[channel - 1];
    }

    empty = 0;
    stale = 0;
}

void HeldNotes::noteOff(int note, int channel) noexcept
{
    if (!isValid(note, channel))
        return;

    auto& byte = counters[channel - 1][note / 2];
    const int shift = shiftOf(note);
    const int value = (byte >> shift) & 0x0f;

    if (value == 0)
        return;

    byte = static_cast<std::uint8_t>((byte & ~(0x0f << shift)) | ((value - 1) << shift));
    --totals[channel - 1];

    if (value == 1)
        stale = 1;
}

int HeldNotes::count(int note, int channel) const noexcept
{
    if (!isValid(note, channel))
        return 0;

    return (counters[channel - 1][note / 2] >> shiftOf(note)) & 0x0f;
}

std::int16_t HeldNotes::numHeldOnChannel(int channel) const noexcept
{
    return channel >= 1 && channel <= 16 ? totals[channel - 1] : std::int16_t(0);
}

bool HeldNotes::isEmpty() noexcept
{
    if (stale == 0)
        return empty != 0;

    stale = 0;
    empty = 1;

    for (const auto total : totals)
        if (total != 0)
            empty = 0;

    return empty != 0;
}

void HeldNotes::clear() noexcept
{
    std::memset(totals, 0, sizeof(totals));
    std::memset(counters, 0, sizeof(counters));
    std::memset(unused, 0, sizeof(unused));
    empty = 1;
    stale = 0;
}
