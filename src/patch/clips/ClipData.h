#pragma once

#include <cstdint>
#include <limits>

namespace arrange
{

/** start + length, pinned to the int64 range: loaded clips are not bounded above. */
constexpr std::int64_t addTicksSaturating(std::int64_t a, std::int64_t b) noexcept
{
    std::int64_t sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;

    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}

/**
    A clip as a plain value: which pattern of the sequencer plays, from which
    tick and for how many ticks. Copied freely between the tools, the queries
    and the actions.

    Equality compares all three fields; ordering compares the start only, so a
    std::map keyed by ClipData holds one entry per start.
*/
struct ClipData
{
    int patternId = 0;
    std::int64_t start = 0;
    std::int64_t length = 0;

    /** start + length, pinned at the largest tick. */
    constexpr std::int64_t getEnd() const noexcept { return addTicksSaturating(start, length); }

    /** True when the span [otherStart, otherStart + otherLength) shares a tick with the clip; touching is not
     * overlapping. */
    constexpr bool overlaps(std::int64_t otherStart, std::int64_t otherLength) const noexcept
    {
        return addTicksSaturating(otherStart, otherLength) > start && otherStart < getEnd();
    }

    constexpr bool operator==(const ClipData& other) const noexcept
    {
        return patternId == other.patternId && start == other.start && length == other.length;
    }
    constexpr bool operator!=(const ClipData& other) const noexcept { return !(*this == other); }
    constexpr bool operator<(const ClipData& other) const noexcept { return start < other.start; }
};

} // namespace arrange
