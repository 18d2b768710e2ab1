/*
 * Draws two editing decorations, a shadowed box and an outline of light dashes over a dark line.
 */
#include "panel/EditBackdrop.h"

#include "widgets/lookandfeel/Theme.h"

namespace panel
{

void paintEditBackdrop(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    Theme::drawShadowedBox(g, bounds);
}

void paintDashedOutline(juce::Graphics& g, juce::Rectangle<int> bounds)
{
    g.setColour(juce::Colour(0xff101010));
    g.drawRect(bounds, 1);

    // Insetting by half a pixel centres the one-pixel stroke on the dark line instead of
    // straddling its edge.
    const auto r = bounds.toFloat().reduced(0.5f);
    juce::Path outline;
    outline.addRectangle(r);
    juce::Path dashed;
    const float dashes[] = {3.0f, 7.0f};
    juce::PathStrokeType(1.0f).createDashedStroke(dashed, outline, dashes, 2);
    g.setColour(juce::Colour(0xfffdfdfd));
    g.fillPath(dashed);
}

} // namespace panel
