#pragma once

#include <cstdint>

namespace arrange
{

/**
    One link of an automation curve: it begins at the end of the previous
    segment, runs `length` ticks from its own start value towards the next
    segment's start value, shaped by its curvature (0.5 is a straight line).
*/
struct CurveSegment
{
    double start = 0.0;      // the curve's value at the segment's first tick, 0 to 1
    double curvature = 0.5;  // 0 to 1
    std::int64_t length = 0; // ticks, 960 to the quarter note

    /** Doubles compare as numbers, so a NaN field makes two segments unequal. */
    bool operator==(const CurveSegment& other) const noexcept
    {
        return start == other.start && curvature == other.curvature && length == other.length;
    }

    bool operator!=(const CurveSegment& other) const noexcept { return !(*this == other); }
};

} // namespace arrange
