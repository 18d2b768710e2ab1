/*
 * Draws a button from up to three drawables and holds the rule, chooseCommandImage, that picks one
 * from the pressed and hover state. The choice is made afresh on each paint, so no state about the
 * shown image is stored.
 */
#include "widgets/header/SvgCommandButton.h"

juce::Drawable* chooseCommandImage(bool pressed, bool hover, juce::Drawable* normal, juce::Drawable* pressedImage,
                                   juce::Drawable* over)
{
    // Pressed wins over hover. A missing pressed image falls through to the hover test, then to
    // normal, which may itself be null.
    if (pressed && pressedImage != nullptr)
        return pressedImage;

    if (hover && over != nullptr)
        return over;

    return normal;
}

SvgCommandButton::SvgCommandButton()
{
    setBufferedToImage(true);
}

void SvgCommandButton::setImages(std::unique_ptr<juce::Drawable> normal, std::unique_ptr<juce::Drawable> pressed,
                                 std::unique_ptr<juce::Drawable> over)
{
    normalImage = std::move(normal);
    pressedImage = std::move(pressed);
    overImage = std::move(over);
    repaint();
}

juce::Drawable* SvgCommandButton::getShownImage() const
{
    return chooseCommandImage(isPressed(), isHovering(), normalImage.get(), pressedImage.get(), overImage.get());
}

void SvgCommandButton::paint(juce::Graphics& g)
{
    // Drawn first, so the image lies over the focus background.
    if (shouldDrawFocus())
        drawFocusBackground(g);

    if (auto* image = getShownImage())
        image->drawWithin(g, getContentBounds().toFloat(), juce::RectanglePlacement::stretchToFit, 1.0f);
}

std::unique_ptr<Widget> makeSvgCommandButton()
{
    return std::make_unique<SvgCommandButton>();
}
