#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    The text shortened in its middle to fit a width in the font: its front
    and its back around "...", the front as long as the back or one character
    longer, as much of both as fits. The whole text comes back only once the
    candidates have reached its full length (it is not measured on its own
    first), and an empty text when even one front character and "..." are too
    wide. Any thread that may allocate.
*/
juce::String elideMiddle(const juce::String& text, const juce::Font& font, float maximumWidth);
