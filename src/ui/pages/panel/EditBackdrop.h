#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel
{

/** What a text shows while its page is in edit mode, so that an empty one can be found: the whole bounds
    filled with the theme's checkerboard and outlined. */
void paintEditBackdrop(juce::Graphics& g, juce::Rectangle<int> bounds);

} // namespace panel
