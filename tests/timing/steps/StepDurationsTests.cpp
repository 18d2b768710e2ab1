/*
 * Checks stateless helpers for step lengths in ticks, pitch ranges around a tonic and row ids.
 * Out-of-range input gets a usable result instead of an error.
 */
#include "timing/steps/PitchRange.h"
#include "timing/steps/RowId.h"
#include "timing/steps/StepDurations.h"

#include <gtest/gtest.h>

TEST(StepDurations, TheTableRunsFromEightBarsToAHundredAndTwentyEighth)
{
    // At 960 ticks per quarter a bar is 3840, so eight bars are 30720 and 1/128 is 30. Entries
    // such as 1280 are triplets, two thirds of 1920.
    const double expected[] = {30720, 26880, 23040, 19200, 15360, 11520, 7680, 3840, 1920, 1280, 960,
                               640,   480,   320,   240,   160,   120,   80,   60,   40,   30};

    for (int i = 0; i < stepDurations::numDurations; ++i)
    {
        EXPECT_EQ(durationStepTicks(i, 1, 1, 100.0), expected[i]) << i;
        EXPECT_EQ(stepDurations::tableTicks(i), expected[i]) << i;
    }

    // Indices outside the table use its nearest end.
    EXPECT_EQ(durationStepTicks(-3, 1, 1, 100.0), 30720.0);
    EXPECT_EQ(durationStepTicks(21, 1, 1, 100.0), 30.0);
}

TEST(StepDurations, ScalingAppliesMultiplyDivideAndSpeed)
{
    // Speed is a percentage that divides: 480 × 100 / 200 = 240.
    struct Case
    {
        double ticks;
        int multiply, divide;
        double speed, expected;
    };

    const Case cases[] = {
        {480, 3, 2, 100, 720},       // 1/8 × 3 / 2
        {480, 0, -4, 100, 480},      // factors at or below 0 count as 1
        {480, 1, 1, 200, 240},       // double speed halves the step
        {480, 1, 1, 50, 960},        //
        {480, 1, 1, 0, 3932160},     // no speed: the stopped length
        {480, 1, 1, -10, 3932160},   //
        {-480, 1, 1, 100, 0},        // never negative
    };

    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(scaledStepTicks(c.ticks, c.multiply, c.divide, c.speed), c.expected)
            << c.ticks << " " << c.multiply << " " << c.divide << " " << c.speed;

    EXPECT_EQ(durationStepTicks(12, 1, 1, 0.0), 3932160.0);
}

TEST(PitchRange, RangesSpanOneToFourOctavesAroundTheTonicElseTheWholeKeyboard)
{
    const int lowest[] = {48, 36, 24, 12, 0, 0};
    const int highest[] = {72, 84, 96, 108, 127, 127};

    for (int range = 0; range < 6; ++range)
    {
        EXPECT_EQ(pitchRangeLowestNote(range, 0), lowest[range]) << range;
        EXPECT_EQ(pitchRangeHighestNote(range, 0), highest[range]) << range;
    }

    // The centre is 60 plus the tonic, and range r reaches r + 1 octaves each way: 67 - 24 = 43
    // and 67 + 24 = 91.
    EXPECT_EQ(pitchRangeLowestNote(1, 7), 43);
    EXPECT_EQ(pitchRangeHighestNote(1, 7), 91);
    EXPECT_EQ(pitchRangeLowestNote(-1, 7), 0);
    EXPECT_EQ(pitchRangeHighestNote(4, 7), 127);
}

TEST(RowId, IsTheHashCodeOfTheRowName)
{
    EXPECT_EQ(rowIdOf("multiplyRow"), 563034390);
    // The hash wraps in 32 bits, so negative ids are normal. The fixed numbers catch any change of
    // the hash or the names.
    EXPECT_EQ(rowIdOf("aux1Row"), -644480851);
    EXPECT_EQ(rowIdOf(""), 0);
    EXPECT_NE(rowIdOf("aux1Row"), rowIdOf("aux1row"));
}
