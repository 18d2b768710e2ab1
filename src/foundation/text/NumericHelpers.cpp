/*
 * Rounds, snaps, interpolates and fits values with plain arithmetic on the arguments, keeping
 * nothing between calls. Integers go from snapInt into roundToMultiple, which calculates in 64
 * bits. A proportion is limited, mapped by lerp and handed to snapToInterval. Range ends may come
 * in either order, so clampBetween and snapToInterval sort them first.
 */
#include "foundation/text/NumericHelpers.h"

#include <climits>
#include <cmath>

bool approximatelyEqual(float a, float b)
{
    return std::abs(a - b) < 1e-6f;
}

bool approximatelyEqual(double a, double b)
{
    return std::abs(a - b) < 1e-6;
}

int roundToMultiple(int value, int step)
{
    if (step == 0)
        return value;

    // In 64 bits, so that INT_MIN / -1 and a result past the int range cannot trap or wrap.
    auto v = static_cast<long long>(value);
    auto s = static_cast<long long>(step);
    auto q = v / s;
    auto r = v % s;

    // A value already on the grid stays: with a step of 1, "r at least step / 2" would hold for r = 0.
    if (r == 0)
        return value;

    if (v > 0 && r >= s / 2)
        ++q;
    else if (v < 0 && r < -(s / 2))
        --q;

    return static_cast<int>(juce::jlimit<long long>(INT_MIN, INT_MAX, q * s));
}

int snapInt(int value, int interval, int origin)
{
    // The difference can pass the int range, so it is taken in 64 bits. Value 17 with interval 10
    // and origin 3 gives offset 14, rounded to 10, so 13.
    auto offset = juce::jlimit<long long>(INT_MIN, INT_MAX, static_cast<long long>(value) - origin);
    auto snapped = static_cast<long long>(origin) + roundToMultiple(static_cast<int>(offset), interval);
    return static_cast<int>(juce::jlimit<long long>(INT_MIN, INT_MAX, snapped));
}

double clampBetween(double value, double a, double b)
{
    auto lo = std::min(a, b);
    auto hi = std::max(a, b);

    if (value < lo)
        return lo;
    if (value > hi)
        return hi;
    return value;
}

double proportionOf(double value, double start, double end)
{
    return start == end ? 0.0 : (value - start) / (end - start);
}

double lerp(double t, double start, double end)
{
    return start + (end - start) * t;
}

float lerp(float t, float start, float end)
{
    return start + (end - start) * t;
}

double lerpClamped(double t, double start, double end)
{
    return lerp(clampBetween(t, 0.0, 1.0), start, end);
}

double snapToInterval(double value, double start, double end, double interval)
{
    auto lo = std::min(start, end);
    auto hi = std::max(start, end);

    if (value <= lo)
        return lo;
    if (value >= hi)
        return hi;
    if (interval == 0.0)
        return value;

    // The top counts as a snap point even when the interval does not divide the range. For 0..10
    // with interval 4 the last grid point is 8, so 9 and above give 10, while 8.9 goes on and
    // rounds to 8.
    auto lastGridPoint = lo + interval * std::trunc((hi - lo) / interval);
    if (value >= hi - (hi - lastGridPoint) / 2.0)
        return hi;

    auto k = (value - start) / interval;
    if (!std::isfinite(k))
        return clampBetween(value, lo, hi);

    k = std::round(k); // half away from zero
    // The grid counts from start, so a reversed range can step past its low end: start 11, end 0,
    // interval 4 and value 0.5 give k = -3 and thus -1, limited to 0.
    return clampBetween(start + k * interval, lo, hi);
}

double proportionToSnappedValue(double proportion, double start, double end, double interval)
{
    return snapToInterval(lerp(clampBetween(proportion, 0.0, 1.0), start, end), start, end, interval);
}

juce::Rectangle<float> fitRectangle(juce::Rectangle<float> content, juce::Rectangle<float> target,
                                    int placement)
{
    if (content.getWidth() <= 0.0f || content.getHeight() <= 0.0f)
        return {};

    auto aspect = content.getWidth() / content.getHeight();
    auto width = target.getWidth();
    auto height = target.getHeight();

    // The side with the larger content-to-target ratio fills the target and the other follows from
    // the aspect: 200 x 100 in 100 x 100 has ratios 2 and 1, so it becomes 100 x 50.
    if (content.getWidth() / target.getWidth() > content.getHeight() / target.getHeight())
        height = width / aspect;
    else
        width = height * aspect;

    juce::Rectangle<float> result(width, height);

    if (placement < 0 || placement > 8)
        return result;

    auto column = placement % 3;
    auto row = placement / 3;

    auto x = column == 0   ? target.getX()
             : column == 1 ? target.getCentreX() - width / 2.0f
                           : target.getRight() - width;
    auto y = row == 0   ? target.getY()
             : row == 1 ? target.getCentreY() - height / 2.0f
                        : target.getBottom() - height;
    return result.withPosition(x, y);
}
