/*
 * Paints a mark over its full bounds and lets mouse events through.
 */
#include "ui/pages/mixer/Reticle.h"

#include "widgets/lookandfeel/Theme.h"

Reticle::Reticle()
{
    setInterceptsMouseClicks(false, false);
}

void Reticle::paint(juce::Graphics& g)
{
    Theme::getInstance()->fillReticle(g, getLocalBounds());
}
