#pragma once

#include <juce_graphics/juce_graphics.h>

namespace panel
{

/** The program's font of the style (0 light, 2 semibold, 3 bold, anything else regular) at the height. */
juce::Font makePanelFont(int fontStyle, float height);

} // namespace panel
