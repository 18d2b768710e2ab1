/*
 * Derives the outline's shade from the fill colour itself, so both follow the current theme.
 */
#include "widgets/controls/DropIndicator.h"

#include "widgets/lookandfeel/Theme.h"

void DropIndicator::paint(juce::Graphics& g)
{
    const auto colour = Theme::getInstance()->getColour(17);
    g.fillAll(colour);
    g.setColour(Theme::shadeForContrast(colour, 0.5f));
    g.drawRect(getLocalBounds(), 1);
}
