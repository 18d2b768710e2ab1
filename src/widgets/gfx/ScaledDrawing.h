#pragma once

#include <juce_graphics/juce_graphics.h>

/** The outline of a macro: a dark 1 px frame with light 3 px dashes 7 px apart over it. */
void drawDashedFrame(juce::Graphics&, juce::Rectangle<int> area);

/**
    Fills each rectangle scaled by (xScale, yScale), rounded to whole pixels
    (halves away from zero) and moved by the origin, in the current colour. A
    size that rounds to 0 is drawn 1 px, so that nothing thin disappears; a
    rectangle whose scaled coordinates are not finite numbers is skipped.
*/
void fillScaledRectangles(juce::Graphics&, const juce::Array<juce::Rectangle<float>>& rectangles,
                          juce::Point<int> origin, float xScale, float yScale);

/** The pixel rectangle fillScaledRectangles fills for one rectangle; empty when it is skipped. */
juce::Rectangle<int> scaledPixelRectangle(juce::Rectangle<float> rectangle, juce::Point<int> origin, float xScale,
                                          float yScale);
