/*
 * Paints the timeline's play marker in one fixed colour, 3 px short of the bottom, and lets clicks
 * through.
 */
#include "ui/pages/timeline/PlayingPosition.h"

#include "widgets/lookandfeel/Theme.h"

PlayingPosition::PlayingPosition()
{
    setInterceptsMouseClicks(false, false);
    setAlwaysOnTop(true);
}

void PlayingPosition::paint(juce::Graphics& g)
{
    g.setColour(juce::Colour(colour));
    Theme::drawTriangleMarker(g, getLocalBounds().toFloat().withTrimmedBottom(3.0f));
}
