/*
 * Fills the strip with a vertical gradient, from black at about a quarter opacity on top to fully
 * transparent at the bottom.
 */
#include "widgets/controls/ShadowBar.h"

ShadowBar::ShadowBar()
{
    setAlwaysOnTop(true);
    setInterceptsMouseClicks(false, false);
}

void ShadowBar::paint(juce::Graphics& g)
{
    const juce::Colour shade(0x40000000);
    g.setGradientFill(juce::ColourGradient(shade, 0.0f, 0.0f, shade.withAlpha(static_cast<juce::uint8>(0)), 0.0f,
                                           static_cast<float>(getHeight()), false));
    g.fillAll();
}
