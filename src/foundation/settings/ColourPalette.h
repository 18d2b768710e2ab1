#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The default palette of 42 colours (three rows of 14 hues: dark, medium and
    light shades) from which new patterns, rows, curves, pool items and swatches
    take their colours. Stateless; any thread.
*/
namespace colourPalette
{

/** 42. */
int size();

/** The colour at index 0 to 41; other indexes wrap around the palette. */
juce::Colour get(int index);

} // namespace colourPalette
