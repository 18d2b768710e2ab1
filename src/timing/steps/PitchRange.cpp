/*
 * Computes the ends of a note span that grows by an octave each way per range.
 */
#include "timing/steps/PitchRange.h"

int pitchRangeLowestNote(int rangeIndex, int tonic) noexcept
{
    return rangeIndex >= 0 && rangeIndex <= 3 ? tonic + 48 - 12 * rangeIndex : 0;
}

int pitchRangeHighestNote(int rangeIndex, int tonic) noexcept
{
    return rangeIndex >= 0 && rangeIndex <= 3 ? tonic + 72 + 12 * rangeIndex : 127;
}
