/*
 * Checks the functions that map a normalised value of 0 to 1 onto a plain range and back, for five
 * curve shapes, and those that map it onto discrete steps. The curves share a table of function
 * pairs, so each pair meets the same range of 10 to 40 and the same checks.
 */
#include "foundation/parameters/ParameterCurve.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{

TEST(ParameterCurve, eachCurveMapsTheNormalisedValueOntoTheRangeAndBack)
{
    using namespace parameterCurve;

    struct Case
    {
        const char* name;
        float (*toPlain)(float, float, float);
        float (*fromPlain)(float, float, float);
        float plainAtQuarter;
    };

    // The shape decides the share of the 30-wide range at 0.25: squared gives 10 + 0.0625 * 30 =
    // 11.875, square root 10 + 0.5 * 30 = 25.
    const Case cases[] = {
        {"linear", linearToPlain, plainToLinear, 10.0f + 0.25f * 30.0f},
        {"squared", squareToPlain, plainToSquare, 10.0f + 0.0625f * 30.0f},
        {"squareroot", sqrtToPlain, plainToSqrt, 10.0f + 0.5f * 30.0f},
        {"cubed", cubeToPlain, plainToCube, 10.0f + 0.015625f * 30.0f},
        {"cuberoot", cbrtToPlain, plainToCbrt, 10.0f + std::pow(0.25f, 0.33333334f) * 30.0f},
    };

    for (auto& c : cases)
    {
        EXPECT_FLOAT_EQ(c.toPlain(0.25f, 10.0f, 40.0f), c.plainAtQuarter) << c.name;
        EXPECT_FLOAT_EQ(c.toPlain(0.0f, 10.0f, 40.0f), 10.0f) << c.name;
        EXPECT_FLOAT_EQ(c.toPlain(1.0f, 10.0f, 40.0f), 40.0f) << c.name;
        EXPECT_NEAR(c.fromPlain(c.plainAtQuarter, 10.0f, 40.0f), 0.25f, 1e-5f) << c.name;
        // A range with equal ends has no width to divide by, so the inverse must return 0 instead
        // of 2 / 0.
        EXPECT_EQ(c.fromPlain(5.0f, 3.0f, 3.0f), 0.0f) << c.name;
    }
}

TEST(ParameterCurve, theEnumCurveTakesEqualSharesOfTheNormalisedRange)
{
    using namespace parameterCurve;

    EXPECT_EQ(normalisedToStep(0.0f, 3), 0);
    // A top step of 3 means four steps, each a quarter wide: 0.26 lies in the second quarter and
    // 0.74 in the third, while 1.0 is held at step 3 although 1.0 * 4 is 4.
    EXPECT_EQ(normalisedToStep(0.26f, 3), 1);
    EXPECT_EQ(normalisedToStep(0.74f, 3), 2);
    EXPECT_EQ(normalisedToStep(1.0f, 3), 3);
    EXPECT_EQ(normalisedToStep(std::nanf(""), 3), 0);

    EXPECT_FALSE(normalisedToBool(0.49f, 1));
    EXPECT_TRUE(normalisedToBool(0.5f, 1));

    EXPECT_EQ(indexToNormalised(2, 4), 0.5);
    EXPECT_EQ(indexToNormalised(2, 0), 0.0);
}

} // namespace
