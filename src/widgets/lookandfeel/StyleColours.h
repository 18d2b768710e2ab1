#pragma once

#include <juce_graphics/juce_graphics.h>

/** Ids of the fixed style colours every widget paints with (see getStyleColour). */
using StyleColour = int;

/**
    The palette of seventeen fixed style colours, ids 0 to 16: dialog and list
    backgrounds, button faces, the accent blue, text and icon shades, the
    warning red and the marks of the browsers. Any other id gives orange
    (0xffffa500), so that a wrong id shows instead of vanishing. Fixed at build
    time; any thread.
*/
juce::Colour getStyleColour(StyleColour id);
