/*
 * Computes the proportional target rectangle first, so stretchToFit only has to fill it and does
 * not distort the picture.
 */
#include "widgets/buttons/ButtonImage.h"

#include "foundation/text/NumericHelpers.h"

namespace mivo
{

void drawButtonImage(juce::Graphics& g, const juce::Drawable* image, juce::Rectangle<int> bounds, float inset,
                     float opacity)
{
    if (image == nullptr)
        return;

    const auto area = bounds.toFloat().reduced(inset);
    const auto target = fitRectangle(image->getDrawableBounds(), area, 4);
    image->drawWithin(g, target, juce::RectanglePlacement::stretchToFit, opacity);
}

} // namespace mivo
