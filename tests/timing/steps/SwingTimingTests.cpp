#include "timing/steps/SwingTiming.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

TEST(SwingTiming, AnEighthSwungFullyMovesTheOffBeatByHalfAUnitAndKeepsTheBeat)
{
    struct Case
    {
        int base;
        double amount;
        std::int64_t origin, tick, expected;
    };
    const Case cases[] = {
        {2, 1.0, 0, 0, 0},       // on the beat
        {2, 1.0, 0, 480, 720},   // the off-beat eighth, half an eighth late
        {2, 1.0, 0, 240, 360},   // a quarter of the way: half the offset
        {2, 1.0, 0, 720, 840},   // falling side
        {2, 0.5, 0, 480, 600},   // half the amount, half the offset
        {2, 1.0, 100, 580, 820}, // cycles count from the origin
        {2, 1.0, 0, -480, -240}, // before the origin too
        {2, 0.0, 0, 480, 480},   // no amount, no swing
        {4, 1.0, 0, 240, 360},   // "1/16"
        {0, 1.0, 0, 960, 1440},  // "1/4"
        {5, 1.0, 0, 160, 240},   // "1/16t": 160-tick unit, 80 late
    };

    for (const auto& c : cases)
    {
        SwingTiming swing;
        swing.setOrigin(c.origin);
        swing.setParameters(SwingTiming::periodOfBase(c.base), c.amount);
        EXPECT_EQ(swing.apply(c.tick), c.expected) << c.base << " " << c.amount << " " << c.tick;
    }
}

TEST(SwingTiming, WildParametersGiveNoOffsetInsteadOfAnUndefinedConversion)
{
    const double wild[][2] = {{0.5, std::numeric_limits<double>::infinity()},
                              {0.5, std::nan("")},
                              {0.5, 1e300},
                              {0.0, 1.0},
                              {-1.0, 1.0},
                              {1e300, 1.0}};
    for (const auto& w : wild)
    {
        SwingTiming swing;
        swing.setParameters(w[0], w[1]);
        EXPECT_EQ(swing.apply(480), 480) << w[0] << " " << w[1];
    }
}
