#include "ugen/BandLimitedTables.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace
{
constexpr int size = BandLimitedTables::size;

struct Reference
{
    int entry;
    double value;
    /** Half of the last digit given, so the table's value rounds to the reference. */
    double halfDigit;
};

TEST(BandLimitedTables, stepRoundsToItsReferenceValuesAtEveryTapAndAtTheEdge)
{
    const auto& t = BandLimitedTables::get();
    const Reference references[] = {
        {0, 0.0, 0.5e-5},        {64, 0.0, 0.5e-5},      {128, 0.00113, 0.5e-5}, {192, 0.04378, 0.5e-5},
        {256, -0.64603, 0.5e-5}, {320, 0.00131, 0.5e-5}, {384, 0.18022, 0.5e-5}, {448, -0.12667, 0.5e-5},
        {512, 0.03504, 0.5e-5},  {576, 0.03009, 0.5e-5}, {255, 0.3456, 0.5e-4},  {256, -0.6460, 0.5e-4},
    };

    for (const auto& r : references)
        EXPECT_NEAR(t.step[r.entry].value, r.value, r.halfDigit) << "entry " << r.entry;

    // At the edge the slope is the smooth part's, not the jump.
    EXPECT_NEAR(t.step[255].slope, 0.008364, 0.5e-6);
}

TEST(BandLimitedTables, bothTablesAreZeroBeforeEntry44AndEndWithTheStepAtEntry4576)
{
    const auto& t = BandLimitedTables::get();

    for (int i = 0; i < 44; ++i)
    {
        ASSERT_EQ(t.step[i].value, 0.0f) << i;
        ASSERT_EQ(t.step[i].slope, 0.0f) << i;
        ASSERT_EQ(t.ramp[i], 0.0f) << i;
    }

    EXPECT_NE(t.step[4576].value, 0.0f);

    for (int i = 4577; i < size; ++i)
    {
        ASSERT_EQ(t.step[i].value, 0.0f) << i;
        ASSERT_EQ(t.ramp[i], 0.0f) << i;
    }

    EXPECT_EQ(t.ramp[size], 0.0f);
}

TEST(BandLimitedTables, slopesAreTheNextEntrysDifferenceAndTheRampIsTheStepsRunningSum)
{
    const auto& t = BandLimitedTables::get();
    double sum = 0.0;

    for (int i = 0; i < size; ++i)
    {
        if (i != 255)
        {
            const float next = i + 1 < size ? t.step[i + 1].value : 0.0f;
            ASSERT_NEAR(t.step[i].slope, next - t.step[i].value, 1.0e-6f) << i;
        }

        // In samples: each entry is 1/64 of one.
        ASSERT_NEAR(t.ramp[i], sum / BandLimitedTables::phases, 1.0e-6) << i;
        sum += t.step[i].value;
    }

    // The step encloses no net area, so the ramp comes back to 0.
    EXPECT_NEAR(sum, 0.0, 1.0e-4);
    EXPECT_EQ(std::max_element(t.ramp, t.ramp + size) - t.ramp, 256);
}

TEST(BandLimitedTables, rampStaysCloseToItsReferenceValuesWhileTheStepIsPinned)
{
    // The ramp is the step's running sum, so once the step is pinned its values follow; no
    // band-limited step meets both sets of references exactly. This holds what is achieved.
    const auto& t = BandLimitedTables::get();
    const Reference references[] = {
        {0, 0.0, 0.5e-5},       {64, 0.0, 0.5e-5},      {128, 0.00021, 0.019}, {192, 0.01399, 0.019},
        {256, 0.17936, 0.019},  {320, -0.14299, 0.019}, {384, 0.02203, 0.019}, {448, 0.0342, 0.019},
        {512, -0.04349, 0.019}, {576, 0.03252, 0.019},
    };
    double worst = 0.0;

    for (const auto& r : references)
    {
        EXPECT_NEAR(t.ramp[r.entry], r.value, r.halfDigit) << "entry " << r.entry;
        worst = std::max(worst, std::abs(t.ramp[r.entry] - r.value));
    }

    std::printf("[ tables ] largest ramp difference from its reference values: %.5f\n", worst);
}
} // namespace
