/*
 * Keeps a style for both button states and picks the half matching the toggle state at paint time,
 * so a flip needs no new style.
 */
#include "ui/pages/panel/TavToggleButton.h"

namespace panel
{

void TavToggleButton::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

void TavToggleButton::paint(juce::Graphics& g)
{
    const bool on = getToggleState();
    paintButtonFace(g, getLocalBounds(), style.face, on ? style.onFillColour : style.offFillColour,
                    on ? style.onTextColour : style.offTextColour, on ? style.onLabel : style.offLabel,
                    getVisualState());
}

} // namespace panel
