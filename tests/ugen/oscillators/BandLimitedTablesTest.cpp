/*
 * Checks the two precomputed tables that BandLimitedTables::get hands out, the step with a slope
 * per entry and the ramp. Both hold the difference between a band-limited edge and the ideal one,
 * at 64 entries to a sample with the edge at entry 256. The tests fix known values, the zero
 * margins and the running sum that ties the ramp to the step.
 */
#include "ugen/oscillators/BandLimitedTables.h"

#include <gtest/gtest.h>

#include <algorithm>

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
    // Entries 255 and 256 lie on either side of the ideal edge: 0.34560 plus the smooth slope
    // 0.00836 minus the jump of 1 gives -0.64604.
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

    // The ramp has an element beyond index size - 1, and it too has to be zero.
    EXPECT_EQ(t.ramp[size], 0.0f);
}

TEST(BandLimitedTables, slopesAreTheNextEntrysDifferenceAndTheRampIsTheStepSummedUpToItsEntry)
{
    const auto& t = BandLimitedTables::get();
    double sum = 0.0;

    for (int i = 0; i < size; ++i)
    {
        // Entry 255 is left out because its difference to entry 256 contains the jump of -1, which
        // its slope does not.
        if (i != 255)
        {
            const float next = i + 1 < size ? t.step[i + 1].value : 0.0f;
            ASSERT_NEAR(t.step[i].slope, next - t.step[i].value, 1.0e-6f) << i;
        }

        // The band-limited ramp counts the step up to and including entry i, 1/64 sample per
        // entry; the ideal ramp's corner is at the edge.
        sum += t.step[i].value + (i >= 256 ? 1.0 : 0.0);
        // At entry 300 the ideal ramp has risen by 44 entries, which the division by phases turns
        // into 44/64 of a sample.
        const double ideal = i >= 256 ? i - 256 : 0.0;
        ASSERT_NEAR(t.ramp[i], (sum - ideal) / BandLimitedTables::phases, 1.0e-6) << i;
    }

    EXPECT_EQ(std::max_element(t.ramp, t.ramp + size) - t.ramp, 256);
}

TEST(BandLimitedTables, rampRoundsToItsReferenceValuesAtEveryTap)
{
    const auto& t = BandLimitedTables::get();
    const Reference references[] = {
        {0, 0.0, 0.5e-5},        {64, 0.0, 0.5e-5},       {128, 0.00021, 0.5e-5}, {192, 0.01399, 0.5e-5},
        {256, 0.17936, 0.5e-5},  {320, -0.14299, 0.5e-5}, {384, 0.02203, 0.5e-5}, {448, 0.0342, 0.5e-4},
        {512, -0.04349, 0.5e-5}, {576, 0.03252, 0.5e-5},
    };

    for (const auto& r : references)
        EXPECT_NEAR(t.ramp[r.entry], r.value, r.halfDigit) << "entry " << r.entry;
}
} // namespace
