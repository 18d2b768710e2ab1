/*
 * Fills the bar with its one colour and attaches the shadower only when a shadow is wanted.
 */
#include "widgets/lookandfeel/HeaderComponent.h"

HeaderComponent::HeaderComponent(bool castsShadow, juce::Colour fill) : colour(fill)
{
    setInterceptsMouseClicks(false, true);

    if (castsShadow)
        shadower.setOwner(this);
}

void HeaderComponent::paint(juce::Graphics& g)
{
    g.fillAll(colour);
}
