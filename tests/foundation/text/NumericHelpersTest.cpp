/*
 * Checks the numeric helpers with plain values and no shared state, so the tests can run in any
 * order. Rounding and snapping are driven by small case tables that print the failing input, while
 * clamping, interpolation and rectangle fitting use single calls. Much of the weight lies on the
 * edges: ties, reversed ranges, zero steps, NaN and an empty rectangle.
 */
#include "foundation/text/NumericHelpers.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace
{

TEST(NumericHelpers, approximatelyEqualToleratesLessThanAMillionth)
{
    EXPECT_TRUE(approximatelyEqual(1.0, 1.0 + 5e-7));
    EXPECT_FALSE(approximatelyEqual(1.0, 1.0 + 2e-6));
    EXPECT_TRUE(approximatelyEqual(0.5f, 0.5f));
    EXPECT_FALSE(approximatelyEqual(0.5f, 0.50001f));
}

// A value already on the grid stays, also for a step of 1.
TEST(NumericHelpers, roundToMultipleRoundsPositiveHalvesUpAndNegativeHalvesTowardZero)
{
    struct Case
    {
        int value, step, expected;
    };

    // The half is taken in whole numbers: by 5 a remainder of 2 counts as a half, so 7 goes up to
    // 10 and -7 toward zero to -5. A step of 0 gives the value back, and INT_MIN by -1 must not
    // reach a plain division, whose result does not fit an int.
    for (auto c : {Case{5, 10, 10}, Case{4, 10, 0}, Case{-5, 10, 0}, Case{-6, 10, -10}, Case{7, 5, 10},
                   Case{-7, 5, -5}, Case{0, 7, 0}, Case{23, 1, 23}, Case{9, 0, 9}, Case{INT_MIN, -1, INT_MIN},
                   Case{-23, 1, -23}, Case{20, 10, 20}})
        EXPECT_EQ(roundToMultiple(c.value, c.step), c.expected) << c.value << " by " << c.step;
}

TEST(NumericHelpers, snapIntSnapsAroundTheOrigin)
{
    // The grid is 1, 6, 11, 16: 12 lies 11 above the origin, which snaps to 10 and gives 11.
    EXPECT_EQ(snapInt(12, 5, 1), 11);
    EXPECT_EQ(snapInt(14, 5, 1), 16);
    EXPECT_EQ(snapInt(-3, 4, 0), -4);
}

TEST(NumericHelpers, clampBetweenAcceptsEitherOrderAndPassesNaN)
{
    EXPECT_EQ(clampBetween(5.0, 10.0, 0.0), 5.0);
    EXPECT_EQ(clampBetween(-1.0, 10.0, 0.0), 0.0);
    EXPECT_EQ(clampBetween(11.0, 0.0, 10.0), 10.0);
    EXPECT_TRUE(std::isnan(clampBetween(std::nan(""), 0.0, 1.0)));
}

TEST(NumericHelpers, proportionAndInterpolation)
{
    EXPECT_EQ(proportionOf(5.0, 0.0, 10.0), 0.5);
    EXPECT_EQ(proportionOf(5.0, 10.0, 0.0), 0.5);
    // An empty range gives 0 instead of dividing by zero.
    EXPECT_EQ(proportionOf(5.0, 3.0, 3.0), 0.0);
    EXPECT_EQ(lerp(0.25, 0.0, 8.0), 2.0);
    EXPECT_EQ(lerp(0.5f, 2.0f, 4.0f), 3.0f);
    EXPECT_EQ(lerpClamped(1.5, 0.0, 8.0), 8.0);
    EXPECT_EQ(lerpClamped(-1.0, 2.0, 8.0), 2.0);
}

TEST(NumericHelpers, snapToIntervalSnapsToTheGridAndTheUpperHalfOfAPartialIntervalToTheEnd)
{
    struct Case
    {
        double value, start, end, interval, expected;
    };

    // From 0 by 3 the grid is 0, 3, 6, 9, and the end 10 closes a short last interval whose middle
    // is 9.5. In a reversed range the grid still runs from the start, 10, 7, 4, 1, so 5 goes to 4.
    for (auto c :
         {Case{4.4, 0, 10, 3, 3}, Case{4.5, 0, 10, 3, 6}, Case{9.4, 0, 10, 3, 9}, Case{9.5, 0, 10, 3, 10},
          Case{-1, 0, 10, 3, 0}, Case{12, 0, 10, 3, 10}, Case{5, 10, 0, 3, 4}, Case{5, 10, 0, 0, 5},
          Case{0.26, 0, 1, 0.25, 0.25}, Case{7, 0, 10, 2, 8}})
        EXPECT_DOUBLE_EQ(snapToInterval(c.value, c.start, c.end, c.interval), c.expected)
            << c.value << " in " << c.start << ".." << c.end << " by " << c.interval;
}

TEST(NumericHelpers, snapToIntervalGivesBackAValueItCannotPlaceInsteadOfThrowing)
{
    EXPECT_TRUE(std::isnan(snapToInterval(std::nan(""), 0.0, 10.0, 3.0)));
    EXPECT_EQ(snapToInterval(4.0, 0.0, 10.0, std::nan("")), 4.0);
}

TEST(NumericHelpers, proportionToSnappedValueLimitsTheProportionFirst)
{
    EXPECT_EQ(proportionToSnappedValue(1.2, 0, 10, 3), 10.0);
    EXPECT_EQ(proportionToSnappedValue(-0.5, 0, 10, 3), 0.0);
    EXPECT_EQ(proportionToSnappedValue(0.44, 0, 10, 3), 3.0);
}

TEST(NumericHelpers, fitRectangleKeepsTheAspectRatioAndPlacesTheResult)
{
    juce::Rectangle<float> box(10.0f, 20.0f, 100.0f, 100.0f);
    juce::Rectangle<float> wide(200.0f, 100.0f);

    // The wide rectangle is halved to 100 x 50. Placements 0 to 8 count row by row through a 3 x 3
    // grid, so 4 centres it at y = 20 + 25, and 9 leaves it at the origin.
    EXPECT_EQ(fitRectangle(wide, box, 4), juce::Rectangle<float>(10.0f, 45.0f, 100.0f, 50.0f));
    EXPECT_EQ(fitRectangle(wide, box, 0), juce::Rectangle<float>(10.0f, 20.0f, 100.0f, 50.0f));
    EXPECT_EQ(fitRectangle(wide, box, 8), juce::Rectangle<float>(10.0f, 70.0f, 100.0f, 50.0f));
    EXPECT_EQ(fitRectangle(wide, box, 9), juce::Rectangle<float>(0.0f, 0.0f, 100.0f, 50.0f));

    juce::Rectangle<float> tall(50.0f, 100.0f);
    EXPECT_EQ(fitRectangle(tall, box, 5), juce::Rectangle<float>(60.0f, 20.0f, 50.0f, 100.0f));
    EXPECT_EQ(fitRectangle(tall, box, 3), juce::Rectangle<float>(10.0f, 20.0f, 50.0f, 100.0f));

    EXPECT_TRUE(fitRectangle({}, box, 4).isEmpty());
}

} // namespace
