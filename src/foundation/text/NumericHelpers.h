#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Comparison, rounding, snapping and interpolation of control values, shared
    by rows, sliders and spinners so that values land on the same grid
    everywhere. Stateless, no allocation; any thread.
*/

/** The absolute difference is below 1e-6. */
bool approximatelyEqual(float a, float b);
bool approximatelyEqual(double a, double b);

/**
    The nearest multiple of `step`, halves rounded away from zero for positive
    values and toward zero for negative ones: with step 10, 5 gives 10, -5 gives 0
    and -6 gives -10. A step of 0 returns the value.
*/
int roundToMultiple(int value, int step);

/** origin + roundToMultiple (value - origin, interval). */
int snapInt(int value, int interval, int origin);

/** The value limited to [min (a, b), max (a, b)]; a NaN value passes through. */
double clampBetween(double value, double a, double b);

/** (value - start) / (end - start); 0 when start equals end. */
double proportionOf(double value, double start, double end);

/** start + (end - start) × t. */
double lerp(double t, double start, double end);
float lerp(float t, float start, float end);

/** lerp with t limited to 0..1. */
double lerpClamped(double t, double start, double end);

/**
    The value snapped to the grid start + k × interval inside the range (either
    order); values at or beyond an end give that end, and the upper half of a
    last, partial interval snaps to the range's top. An interval of 0 returns the
    value. A value that cannot be placed on the grid (NaN) is returned limited to
    the range rather than rounded.
*/
double snapToInterval(double value, double start, double end, double interval);

/** The proportion limited to 0..1, mapped linearly onto start..end, then snapped like snapToInterval. */
double proportionToSnappedValue(double proportion, double start, double end, double interval);

/**
    The content's aspect ratio scaled to fill the target in one direction, placed
    at `placement` = row × 3 + column (rows top, middle, bottom; columns left,
    centre, right). Any other placement leaves the result at (0, 0). Empty content
    gives an empty rectangle.
*/
juce::Rectangle<float> fitRectangle(juce::Rectangle<float> content, juce::Rectangle<float> target,
                                    int placement);
