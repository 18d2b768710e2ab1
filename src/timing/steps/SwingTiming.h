#pragma once

#include <cstdint>

/**
    The swing transform of step times: positions inside each cycle of two
    swing units move later by a triangle that is 0 at the cycle's start, rises
    to half a unit times the amount at mid-cycle and falls back, so that the
    off-beat unit sounds late and the order of events never changes.

    The unit ("period") is in quarter notes at 960 ticks each; the amount runs
    0 to 1. Cycles are counted from the origin. A plain value; any thread, no
    allocation, nothing throws.
*/
class SwingTiming
{
public:
    /** The swing unit of each "swingBase" choice, in quarter notes: 1/4, 1/4t, 1/8 ... 1/32t. */
    static constexpr int numSwingBases = 8;
    static double periodOfBase(int baseIndex) noexcept;

    void setOrigin(std::int64_t tick) noexcept { origin = tick; }
    void setParameters(double periodInQuarters, double swingAmount) noexcept
    {
        period = periodInQuarters;
        amount = swingAmount;
    }

    std::int64_t getOrigin() const noexcept { return origin; }
    double getPeriod() const noexcept { return period; }
    double getAmount() const noexcept { return amount; }

    /**
        The swung position of the tick. An amount of exactly 0, a cycle shorter
        than one tick, or an offset that is not finite or does not fit 32 bits
        leaves the tick as it is.
    */
    std::int64_t apply(std::int64_t tick) const noexcept;

private:
    std::int64_t origin = 0;
    double period = 1.0;
    double amount = 0.0;
};
