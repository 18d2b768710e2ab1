#pragma once

#include "timing/time/Signature.h"
#include "timing/time/TimeSignature.h"

#include <juce_core/juce_core.h>

#include <cstdint>

/**
    Tick arithmetic that needs no more than one time signature: conversions
    between ticks and quarter notes, grid, bar and beat tests, and the
    1-based "bar.beat.tick" text of a position. Positions are signed 64-bit
    ticks, 960 to the quarter note, tick 0 being the first tick of bar 1.

    Free of state; callable on any thread. Only formatPosition allocates.
*/
namespace metre
{

/** Grid indices 0 to 21 ("8 bars" ... "1 bar", "1/2" ... "1/128", "Off"). */
constexpr int numGrids = 22;
constexpr int gridOff = 21;

/** The list label of a grid index; empty outside 0 to 21. */
juce::String gridLabel(int gridIndex);

/** The step of grid indices 0 to 20: bars for 0 to 7, ticks from 8 on; 1 for any other index. */
int gridStep(int gridIndex) noexcept;

/** Quarter notes to ticks, rounded to the nearest tick with halves away from zero. */
std::int64_t quartersToTicks(double quarters) noexcept;
double ticksToQuarters(std::int64_t ticks) noexcept;

/** True when the tick lies on a line of the grid, counted from the signature's span start. */
bool isOnGrid(std::int64_t tick, int gridIndex, const Signature& signature) noexcept;

/** True on every count-th bar (unit 1) or tick (any other unit) from the span start; count >= 1. */
bool isAtSync(std::int64_t tick, int unit, int count, const Signature& signature) noexcept;

/** 0 on a bar line, 1 on a beat line, else 2. */
int gridLineKind(std::int64_t tick, const TimeSigSpan& span) noexcept;

/**
    The 1-based text of a position within the span: "5", "5.3" or "5.3.241",
    shortened on bar and beat lines unless full. Negative positions wrap the
    beat and tick into range ("0.4.960").
*/
juce::String formatPosition(std::int64_t tick, const TimeSigSpan& span, bool full);

} // namespace metre
