/*
 * Picks one of three owned drawables from the press and hover state kept by the base class and
 * stretches it over the content area.
 */
#include "ui/header/ImageCommandButton.h"

ImageCommandButton::ImageCommandButton()
{
    // The cached picture is redrawn only after repaint(), so a change that affects the look must
    // call it.
    setBufferedToImage(true);
}

void ImageCommandButton::setImages(std::unique_ptr<juce::Drawable> normal,
                                   std::unique_ptr<juce::Drawable> pressed,
                                   std::unique_ptr<juce::Drawable> over)
{
    normalImage = std::move(normal);
    pressedImage = std::move(pressed);
    overImage = std::move(over);
    repaint();
}

juce::Drawable* ImageCommandButton::getShownImage() const
{
    // Press is tested first, so it wins over hover when both are set.
    if (isPressed() && pressedImage != nullptr)
        return pressedImage.get();
    if (isHovering() && overImage != nullptr)
        return overImage.get();
    return normalImage.get();
}

void ImageCommandButton::drawShownImage(juce::Graphics& g) const
{
    if (auto* image = getShownImage())
        image->drawWithin(g, getContentBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}
