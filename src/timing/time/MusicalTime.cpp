/*
 * Converts between quarter notes and ticks, tests ticks against grid, bar and beat lines, and
 * writes positions as text. The tests and the text work on the distance from the start of the
 * signature's span, not from tick 0, so lines restart with each signature change. The grid
 * functions share two tables indexed alike, in which the first eight steps count bars and the rest
 * ticks.
 */
#include "timing/time/MusicalTime.h"

#include <cmath>

namespace metre
{
namespace
{

// Must stay in the order of gridLabels; "Off" has no step. The "t" entries are two thirds of the
// step before them, as in 1920 and 1280.
constexpr std::int32_t gridSteps[21] = {8,   7,   6,   5,   4,   3,   2,  1,  1920, 1280, 960,
                                        640, 480, 320, 240, 160, 120, 80, 60, 40,   30};

const char* const gridLabels[numGrids] = {
    "8 bars", "7 bars", "6 bars", "5 bars", "4 bars", "3 bars", "2 bars", "1 bar", "1/2",   "1/2t",  "1/4",
    "1/4t",   "1/8",    "1/8t",   "1/16",   "1/16t",  "1/32",   "1/32t",  "1/64",  "1/64t", "1/128", "Off"};

TimeSignature signatureOf(const Signature& s) noexcept
{
    return {s.numerator, s.denominator};
}

int digitsFor(int value) noexcept
{
    // Width of the largest number a field can show: 960 gives 3, 12 gives 2 and 4 gives 1.
    return static_cast<int>(std::ceil(std::log10(static_cast<double>(value))));
}

juce::String padded(std::int64_t value, int width)
{
    auto text = juce::String(value);
    return text.paddedLeft('0', width);
}

} // namespace

juce::String gridLabel(int gridIndex)
{
    if (gridIndex < 0 || gridIndex >= numGrids)
        return {};

    return gridLabels[gridIndex];
}

int gridStep(int gridIndex) noexcept
{
    return gridIndex >= 0 && gridIndex <= 20 ? gridSteps[gridIndex] : 1;
}

std::int64_t quartersToTicks(double quarters) noexcept
{
    const auto ticks = static_cast<double>(static_cast<long double>(quarters) * 960.0L);
    return std::llround(ticks);
}

double ticksToQuarters(std::int64_t ticks) noexcept
{
    return static_cast<double>(ticks) / 960.0;
}

bool isOnGrid(std::int64_t tick, int gridIndex, const Signature& signature) noexcept
{
    if (gridIndex == gridOff)
        return true;

    const std::int64_t step = gridStep(gridIndex);
    const auto rel = tick - signature.sigStartTick;

    // Bar grids need the tick on a bar line first, then a bar number divisible by the step. On the
    // "2 bars" grid in 4/4, distance 7680 is bar 2 and matches, while 11520 is bar 3 and does not.
    if (gridIndex <= 7)
    {
        const std::int64_t bar = signatureOf(signature).barTicks();
        if (bar <= 0 || rel % bar != 0)
            return false;

        return (rel / bar) % step == 0;
    }

    return rel % step == 0;
}

bool isAtSync(std::int64_t tick, int unit, int count, const Signature& signature) noexcept
{
    auto rel = tick - signature.sigStartTick;

    if (unit == 1)
    {
        const std::int64_t bar = signatureOf(signature).barTicks();
        if (bar <= 0 || rel % bar != 0)
            return false;

        rel /= bar;
    }

    // The test of count comes first so that a count of 0 returns false instead of dividing by
    // zero.
    return count >= 1 && rel % count == 0;
}

int gridLineKind(std::int64_t tick, const TimeSigSpan& span) noexcept
{
    const TimeSignature sig(span.numerator, span.denominator);
    const auto rel = tick - span.startTick;

    // Bar lines are tested first because they are beat lines as well.
    if (rel % sig.barTicks() == 0)
        return 0;

    return rel % sig.beatTicks() == 0 ? 1 : 2;
}

juce::String formatPosition(std::int64_t tick, const TimeSigSpan& span, bool full)
{
    const TimeSignature sig(span.numerator, span.denominator);
    const int n = span.numerator;
    const std::int64_t barLength = sig.barTicks();
    const std::int64_t beatLength = sig.beatTicks();
    const auto rel = tick - span.startTick;

    // floor keeps negative positions in the bar below: in 4/4, tick -1 gives -1, and adding 1 for
    // the 1-based text shows bar 0. In the same metre tick 2000 reads "1.3.081".
    const auto bar = static_cast<std::int64_t>(
                         std::floor(static_cast<double>(rel) / (n * (4.0 / span.denominator) * 960.0))) +
                     span.startBar + 1;
    auto text = juce::String(bar);

    if (!full && rel % barLength == 0)
        return text;

    const auto beatIndex =
        static_cast<std::int64_t>(std::floor(static_cast<double>(rel) / static_cast<double>(beatLength)));
    // The remainder of a negative number is negative in C++, so n is added and the remainder taken
    // again. In 4/4, beat index -1 becomes 3 and is shown as beat 4.
    const auto beat = ((beatIndex % n) + n) % n + 1;
    text << "." << padded(beat, digitsFor(n));

    if (!full && rel % beatLength == 0)
        return text;

    const auto t = ((rel % beatLength) + beatLength) % beatLength + 1;
    text << "." << padded(t, digitsFor(static_cast<int>(beatLength)));
    return text;
}

} // namespace metre
