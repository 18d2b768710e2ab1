#pragma once

/**
    The step lengths of the step sequencers, in ticks at 960 a quarter note.

    The 21 step durations run from "8/1" (eight bars of four quarters) down to
    "1/128"; "t" entries are triplets, two thirds of the plain length. A step
    is scaled by a multiply and a divide factor and by the speed in percent.
    Stateless; any thread, no allocation.
*/
namespace stepDurations
{

constexpr int numDurations = 21;

/** The length of a step whose speed leaves no time at all: 1024 bars of four quarters. */
constexpr double stoppedStepTicks = 3932160.0;

/** The table entry at the index clamped into 0 .. 20: 30720 for 0, 480 for 12 ("1/8"), 30 for 20. */
double tableTicks(int durationIndex) noexcept;

} // namespace stepDurations

/**
    The length of a step of `ticks`: 3932160 when speed / 100 is 0 or less (or
    not a number); otherwise ticks × max(1, multiply) / max(1, divide) /
    (speed / 100), never below 0.
*/
double scaledStepTicks(double ticks, int multiply, int divide, double speedPercent) noexcept;

/** scaledStepTicks() of the table entry at the duration index clamped into 0 .. 20. */
double durationStepTicks(int durationIndex, int multiply, int divide, double speedPercent) noexcept;
