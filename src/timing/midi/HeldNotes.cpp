/*
 * Reads the packed note counters and refreshes the empty flag lazily: noteOff only marks it stale,
 * and isEmpty then rescans the channel totals.
 */
#include "timing/midi/HeldNotes.h"

#include <cstring>

int HeldNotes::count(int note, int channel) const noexcept
{
    if (!isValid(note, channel))
        return 0;

    // Note 61 on channel 1 is the low nibble of counters[0][30], note 60 the high one.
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
