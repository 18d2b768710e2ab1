#pragma once

#include "timing/time/Signature.h"
#include "timing/time/TimeSignature.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <map>
#include <optional>

namespace metre
{

/**
    The time-signature spans of a song, each with the tick at which it starts,
    derived from the Metre's time-signature map: the base of every position
    calculation that depends on where bars fall.

    Every query needs a non-empty table (one rebuilt from a valid Metre always
    is). Bar arithmetic is 64-bit throughout; bar results outside the 32-bit
    range are clamped into it. Queries allocate nothing except formatPosition.
    A table is changed only by its owner's thread; a published one is read-only.
*/
class BarTimeline
{
public:
    /** Replaces the table from a map of 0-based bars to signatures; the first span starts at tick 0. */
    void rebuild(const std::map<int, TimeSignature>& signatures);

    int spanCount() const noexcept { return static_cast<int>(spans.size()); }
    /** The index-th span in bar order; index in 0..spanCount() - 1. */
    TimeSigSpan spanAtIndex(int index) const;

    /** The span that contains max(tick, 0). */
    TimeSigSpan spanAt(std::int64_t tick) const noexcept;

    /** The 0-based bar of the tick (truncating, so tick -1 is bar 0). */
    std::int32_t barIndexAt(std::int64_t tick) const noexcept;
    std::int64_t tickOfBar(std::int64_t bar) const noexcept;

    /** Ticks since the bar line of max(tick, 0), modulo modulus (>= 1). */
    std::int64_t offsetInBar(std::int64_t tick, int modulus) const noexcept;

    /** The nearest line of a grid of `grid` ticks counted from each bar start, or bar line. */
    std::int64_t snapToGrid(std::int64_t tick, int grid) const noexcept;

    /** Like snapToGrid for `to`, but may also keep `from`'s offset from the grid. */
    std::int64_t snapRelative(std::int64_t from, std::int64_t to, int grid) const noexcept;

    /** The first division line of `divisionTicks` (counted from each bar start) after the tick. */
    std::int64_t nextDivision(std::int64_t tick, int divisionTicks) const noexcept;
    /** The last division line strictly before the tick; 0 for ticks at or before 0. */
    std::int64_t previousDivision(std::int64_t tick, int divisionTicks) const noexcept;

    /** metre::formatPosition of the tick with the span that contains max(tick, 0). */
    juce::String formatPosition(std::int64_t tick, bool full) const;

private:
    struct Span
    {
        std::int64_t startTick;
        std::int32_t numerator;
        std::int32_t denominator;
    };

    using Table = std::map<std::int32_t, Span>;

    Table::const_iterator spanContaining(std::int64_t tick) const noexcept;
    Table::const_iterator spanForBar(std::int64_t bar) const noexcept;
    static TimeSigSpan toSpan(const Table::value_type& entry) noexcept;

    Table spans;
};

/**
    Reads a typed position "bar[.beat[.tick]]" (separators ".", ",", ":" or
    " "), 1-based, beats and ticks clamped into their bar and beat. Nothing for
    an empty text, an empty or non-numeric field among the first three, or a
    number outside 32 bits.
*/
std::optional<std::int64_t> parsePosition(const juce::String& text, const BarTimeline& timeline);

} // namespace metre
