/*
 * Delays a tick according to its place in a repeating cycle, and returns it unchanged when the
 * cycle or the offset is unusable.
 */
#include "timing/steps/SwingTiming.h"

#include <cmath>
#include <limits>

double SwingTiming::periodOfBase(int baseIndex) noexcept
{
    static constexpr double periods[numSwingBases] = {1.0,  2.0 / 3.0, 0.5,   1.0 / 3.0,
                                                      0.25, 1.0 / 6.0, 0.125, 1.0 / 12.0};
    // An index outside the table falls back to 0.5, the eighth note.
    return baseIndex >= 0 && baseIndex < numSwingBases ? periods[baseIndex] : periods[2];
}

std::int64_t SwingTiming::apply(std::int64_t tick) const noexcept
{
    if (amount == 0.0)
        return tick;

    const double cycleTicks = period * 960.0 * 2.0;
    if (!(cycleTicks >= 1.0) || cycleTicks > double(std::numeric_limits<std::int32_t>::max()))
        return tick;

    const auto cycle = static_cast<std::int64_t>(cycleTicks);
    // The remainder is negative for ticks before the origin; adding a cycle brings it into 0 to
    // cycle - 1.
    auto r = (tick - origin) % cycle;
    if (r < 0)
        r += cycle;

    // With origin 0, period 0.5 and amount 1, the cycle is 960 ticks: tick 240 moves by 120 to
    // 360, tick 480 by 240 to 720.
    const double phase = double(r) / double(cycle);
    const double triangle = 2.0 * r <= cycle ? phase : 1.0 - phase;
    const double offset = period * amount * (2.0 * triangle) * 960.0 * 0.5;

    // Rounded half away from zero; a non-finite or oversized offset (a wild
    // amount) gives none rather than an undefined conversion.
    const double rounded = std::round(offset);
    if (!std::isfinite(rounded) || rounded > double(std::numeric_limits<std::int32_t>::max()) ||
        rounded < double(std::numeric_limits<std::int32_t>::min()))
        return tick;

    return tick + static_cast<std::int32_t>(rounded);
}
