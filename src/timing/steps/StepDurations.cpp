/*
 * Computes a step's length from a table entry, two integer factors and a speed.
 */
#include "timing/steps/StepDurations.h"

#include <algorithm>

namespace stepDurations
{

double tableTicks(int durationIndex) noexcept
{
    static constexpr double table[numDurations] = {30720, 26880, 23040, 19200, 15360, 11520, 7680,
                                                   3840,  1920,  1280,  960,   640,   480,   320,
                                                   240,   160,   120,   80,    60,    40,    30};

    return table[std::clamp(durationIndex, 0, numDurations - 1)];
}

} // namespace stepDurations

double scaledStepTicks(double ticks, int multiply, int divide, double speedPercent) noexcept
{
    const auto speed = speedPercent / 100.0;

    // The negated comparison also catches NaN, for which speed > 0.0 is false.
    if (!(speed > 0.0))
        return stepDurations::stoppedStepTicks;

    // Evaluated from the left in floating point: 480 ticks with multiply 2, divide 3 and 50
    // percent give 960, 320 and then 640.
    const auto result = ticks * std::max(1, multiply) / std::max(1, divide) / speed;
    return result > 0.0 ? result : 0.0;
}

double durationStepTicks(int durationIndex, int multiply, int divide, double speedPercent) noexcept
{
    return scaledStepTicks(stepDurations::tableTicks(durationIndex), multiply, divide, speedPercent);
}
