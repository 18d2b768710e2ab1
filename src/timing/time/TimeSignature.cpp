/*
 * Brings typed or loaded meter and tempo values into the ranges the header names, and tests a
 * signature without changing it.
 */
#include "timing/time/TimeSignature.h"

#include <cmath>

namespace metre
{

int clampNumerator(int n) noexcept
{
    if (n <= 0)
        return 1;

    return n > 127 ? 127 : n;
}

int roundDenominator(int d) noexcept
{
    if (d <= 1)
        return 1;
    if (d == 2)
        return 2;
    if (d <= 4)
        return 4;
    if (d <= 8)
        return 8;
    if (d <= 16)
        return 16;
    return 32;
}

double clampTempo(double bpm) noexcept
{
    // NaN compares false with both limits, so without its own test it would be returned unchanged.
    if (std::isnan(bpm) || bpm < minTempo)
        return minTempo;

    return bpm > maxTempo ? maxTempo : bpm;
}

bool isAcceptedSignature(const TimeSignature& signature) noexcept
{
    const auto d = signature.denominator;
    return signature.numerator >= 1 && signature.numerator <= 127 &&
           (d == 1 || d == 2 || d == 4 || d == 8 || d == 16 || d == 32);
}

} // namespace metre
