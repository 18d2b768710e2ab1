/*
 * Draws the edit-mode backdrop by passing the bounds unchanged to the theme.
 */
#include "ui/pages/panel/EditBackdrop.h"

#include "widgets/lookandfeel/Theme.h"

namespace panel
{

void paintEditBackdrop(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    Theme::drawShadowedBox(g, bounds);
}

} // namespace panel
