/*
 * Maps normalised values to plain ranges and back. Each to-plain function shapes n and stretches
 * it from start to end; its inverse finds the proportion and applies the opposite power. Stepped
 * parameters instead split 0 to 1 into equal bands.
 */
#include "foundation/parameters/ParameterCurve.h"

#include <algorithm>
#include <cmath>

namespace parameterCurve
{

namespace
{
constexpr float oneThird = 0.33333334f;

float proportion(float plain, float start, float end)
{
    // An empty range would divide by zero. A reversed one works: 25 in 100 to 0 gives 0.75.
    return start == end ? 0.0f : (plain - start) / (end - start);
}
} // namespace

float linearToPlain(float n, float start, float end)
{
    return start + n * (end - start);
}

float squareToPlain(float n, float start, float end)
{
    return start + n * n * (end - start);
}

float sqrtToPlain(float n, float start, float end)
{
    return start + std::pow(n, 0.5f) * (end - start);
}

float cubeToPlain(float n, float start, float end)
{
    return start + n * n * n * (end - start);
}

float cbrtToPlain(float n, float start, float end)
{
    return start + std::pow(n, oneThird) * (end - start);
}

float plainToLinear(float plain, float start, float end)
{
    return proportion(plain, start, end);
}

// Needs a value within the range, since the root of a negative proportion is NaN.
float plainToSquare(float plain, float start, float end)
{
    return std::sqrt(proportion(plain, start, end));
}

float plainToSqrt(float plain, float start, float end)
{
    auto p = proportion(plain, start, end);
    return p * p;
}

float plainToCube(float plain, float start, float end)
{
    return std::pow(proportion(plain, start, end), oneThird);
}

float plainToCbrt(float plain, float start, float end)
{
    auto p = proportion(plain, start, end);
    return p * p * p;
}

// With 3 steps there are four bands: 0.5 gives 2, while 1.0 gives 4 and is cut to 3. NaN ends as
// step 0.
int normalisedToStep(float n, int steps)
{
    auto x = static_cast<float>(steps + 1) * n;

    // A host may send anything; keep the conversion to int defined.
    if (!(x > -2147483520.0f))
        x = x < 0.0f ? -2147483520.0f : 0.0f;
    // This is the largest float below 2^31; the greatest int would round up to 2^31 and not fit.
    if (x > 2147483520.0f)
        x = 2147483520.0f;

    return std::min(steps, static_cast<int>(x));
}

bool normalisedToBool(float n, int steps)
{
    return normalisedToStep(n, steps) > 0;
}

// With count equal to steps the round trip holds: 2 of 4 gives 0.5, and 5 * 0.5 truncates to 2.
double indexToNormalised(int index, int count)
{
    return count <= 0 ? 0.0 : static_cast<double>(index) / static_cast<double>(count);
}

} // namespace parameterCurve
