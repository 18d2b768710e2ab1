/*
 * Tests the conversion between decibels and meter deflection, the atomic cells that hold sample
 * peaks, and the fall and hold of a displayed meter. peakOf() raises a cell,
 * MeterBallistics::update() takes its value and leaves zero, and the level and held peak then
 * follow from that value and the clock. The ballistics tests supply their own clock, so time moves
 * only when a test adds to now.
 */
#include "foundation/parameters/MeterScale.h"
#include "foundation/parameters/MeterBallistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

struct DbDeflection
{
    double dB;
    double deflection;
};

TEST(MeterScale, DeflectionFollowsTheTableAtEveryBreakPoint)
{
    // -65 dB lies halfway between -70 dB (0) and -60 dB (2.5), which gives 1.25; -80 dB lies below
    // the foot of the table and stays at 0.
    const DbDeflection cases[] = {{-80.0, 0.0},  {-70.0, 0.0},  {-65.0, 1.25}, {-60.0, 2.5},
                                  {-50.0, 7.5},  {-40.0, 15.0}, {-30.0, 30.0}, {-20.0, 50.0},
                                  {-10.0, 75.0}, {0.0, 100.0},  {10.0, 125.0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(meterScale::dbToProportion(c.dB), c.deflection) << c.dB << " dB";
}

TEST(MeterScale, InverseGivesBackTheDecibelsAndNeverMinusInfinity)
{
    // 0.5 has an exact binary form, so the loop variable gathers no rounding error and reaches
    // 10.0 itself.
    for (double dB = -70.0; dB <= 10.0; dB += 0.5)
        EXPECT_NEAR(meterScale::proportionToDb(meterScale::dbToProportion(dB)), dB, 1e-9) << dB;

    EXPECT_DOUBLE_EQ(meterScale::proportionToDb(0.0), -70.0);
    EXPECT_TRUE(std::isfinite(meterScale::proportionToDb(-5.0)));
}

TEST(MeterScale, ScaledPositionsAreClampedAndScaleOneTopsAtPlusTen)
{
    // Scale 1 spreads deflections 0 to 125 over 0 to 100, so 0 dB lands at 100 / 125 * 100 = 80.
    // Scale 0 ends at 0 dB, so +10 dB is clamped to 100 there.
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(0.0, 1), 80.0);
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(10.0, 0), 100.0);
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(10.0, 1), 100.0);
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(-80.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(-80.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(meterScale::dbToScaled(0.0, 2), 0.0);
}

TEST(MeterScale, ScaledToDbInvertsThePositionWithoutClamping)
{
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(80.0, 1), 0.0);
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(0.0, 0), -70.0);
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(100.0, 0), 0.0);
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(100.0, 1), 10.0);
    // Position 120 is past the top of scale 0: 20 of the 25 units between 0 dB (100) and +10 dB
    // (125) give 8 dB.
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(120.0, 0), 8.0);
    EXPECT_DOUBLE_EQ(meterScale::scaledToDb(50.0, 3), 0.0);
}

TEST(PeakOf, RaisesTheCellToTheLargestAbsoluteSample)
{
    std::atomic<float> cell{0.3f};
    const float samples[] = {0.5f, -0.9f, 0.2f};
    peakOf(cell, samples, 3, 1);
    EXPECT_FLOAT_EQ(cell.load(), 0.9f);

    const float quiet[] = {0.1f, 0.2f};
    peakOf(cell, quiet, 2, 1);
    EXPECT_FLOAT_EQ(cell.load(), 0.9f);
}

TEST(PeakOf, LimitsTheCellToPlusTenDecibels)
{
    std::atomic<float> cell{0.0f};
    const float loud[] = {5.0f};
    peakOf(cell, loud, 1, 1);
    // +10 dB as a gain is 10^(10/20) = 3.1622777, so the sample of 5.0 is cut to that.
    EXPECT_FLOAT_EQ(cell.load(), 3.1622777f);
}

TEST(PeakOf, ReadsEveryStrideSampleAndStrideZeroRepeatsTheFirst)
{
    const float interleaved[] = {0.1f, 0.8f, 0.2f, -0.7f, 0.3f, 0.9f};
    std::atomic<float> left{0.0f};
    // The count is the number of samples read, not of array elements: three reads at stride 2
    // visit 0.1, 0.2 and 0.3.
    peakOf(left, interleaved, 3, 2);
    EXPECT_FLOAT_EQ(left.load(), 0.3f);

    std::atomic<float> first{0.0f};
    peakOf(first, interleaved, 3, 0);
    EXPECT_FLOAT_EQ(first.load(), 0.1f);
}

TEST(PeakOf, StoresZeroWhenTheResultIsNaN)
{
    std::atomic<float> cell{std::numeric_limits<float>::quiet_NaN()};
    const float samples[] = {0.0f};
    peakOf(cell, samples, 1, 1);
    EXPECT_EQ(cell.load(), 0.0f);
}

TEST(AtomicFloat, TakeLeavesZeroAndClearStoresZero)
{
    std::atomic<float> cell{0.4f};
    EXPECT_FLOAT_EQ(atomicFloat::take(cell), 0.4f);
    EXPECT_EQ(cell.load(), 0.0f);

    cell = 0.7f;
    atomicFloat::clear(cell);
    EXPECT_EQ(cell.load(), 0.0f);
    cell = 0.7f;
    atomicFloat::clearAndFence(cell);
    EXPECT_EQ(cell.load(), 0.0f);
}

class MeterBallisticsTest : public ::testing::Test
{
protected:
    // In milliseconds. now and cell are declared before meter, which is built from a reference to
    // cell and a clock that reads now.
    int64_t now = 1'000'000;
    std::atomic<float> cell{0.0f};
    MeterBallistics meter{cell, [this] { return now; }};
};

TEST_F(MeterBallisticsTest, TakesANewPeakAsLevelAndHeldPeakAndEmptiesTheCell)
{
    cell = 1.0f;
    EXPECT_TRUE(meter.update());
    EXPECT_FLOAT_EQ(meter.getLevel(), 1.0f);
    EXPECT_FLOAT_EQ(meter.getPeak(), 1.0f);
    EXPECT_EQ(cell.load(), 0.0f);
}

TEST_F(MeterBallisticsTest, LevelFallsBy128AfterOneSecondWithoutInput)
{
    cell = 1.0f;
    meter.update();
    now += 1000;
    EXPECT_TRUE(meter.update());
    EXPECT_NEAR(meter.getLevel(), 1.0f / 128.0f, 1e-7);
}

TEST_F(MeterBallisticsTest, HeldPeakDisappearsTwoSecondsAfterItWasSet)
{
    cell = 0.5f;
    meter.update();
    // The hold includes its last millisecond: after 2000 ms the peak still stands, after 2001 ms
    // it is 0.
    now += 2000;
    meter.update();
    EXPECT_FLOAT_EQ(meter.getPeak(), 0.5f);
    now += 1;
    meter.update();
    EXPECT_EQ(meter.getPeak(), 0.0f);
}

TEST_F(MeterBallisticsTest, ReportsNoChangeWhenNothingMoves)
{
    EXPECT_FALSE(meter.update());
    now += 16;
    EXPECT_FALSE(meter.update());
}

TEST_F(MeterBallisticsTest, ALowerPeakDoesNotReplaceTheFallingLevel)
{
    cell = 1.0f;
    meter.update();
    now += 100;
    cell = 0.01f;
    meter.update();
    // After 100 ms the level has fallen to (1/128)^0.1 = 2^-0.7, about 0.616, which is still above
    // the new 0.01.
    EXPECT_NEAR(meter.getLevel(), std::pow(1.0 / 128.0, 0.1), 1e-6);
    EXPECT_FLOAT_EQ(meter.getPeak(), 1.0f);
}

} // namespace
