/*
 * Paints the focus background first so that the image lies on top of it.
 */
#include "ui/header/SvgCommandButton.h"

void SvgCommandButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        drawFocusBackground(g);
    drawShownImage(g);
}

std::unique_ptr<Widget> makeSvgCommandButton()
{
    return std::make_unique<SvgCommandButton>();
}
