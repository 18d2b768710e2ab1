#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace mivo
{

/** Draws an image button's drawable fitted, aspect kept and centred, into the
    bounds less the inset on every side. Nothing for a null drawable.
*/
void drawButtonImage(juce::Graphics&, const juce::Drawable* image, juce::Rectangle<int> bounds, float inset,
                     float opacity);

} // namespace mivo
