/*
 * Draws a button face from a style that setStyle() replaces as a whole, combined with the current
 * visual state.
 */
#include "ui/pages/panel/TavPushButton.h"

namespace panel
{

void TavPushButton::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

void TavPushButton::paint(juce::Graphics& g)
{
    paintButtonFace(g, getLocalBounds(), style.face, style.fillColour, style.textColour, style.label,
                    getVisualState());
}

} // namespace panel
