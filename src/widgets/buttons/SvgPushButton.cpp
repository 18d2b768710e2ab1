/*
 * Paints one of three owned images, picked by the current visual state, over the focus background;
 * a new image or inset only stores its value and asks for a repaint.
 */
#include "widgets/buttons/SvgPushButton.h"

#include "widgets/buttons/ButtonImage.h"

namespace mivo
{

void SvgPushButton::setImage(int visualState, std::unique_ptr<juce::Drawable> image)
{
    // An index outside 0..2 is ignored, and the image passed in is deleted when the parameter
    // goes.
    if (visualState < 0 || visualState >= (int)images.size())
        return;

    images[(size_t)visualState] = std::move(image);
    repaint();
}

juce::Drawable* SvgPushButton::getImage(int visualState) const
{
    return visualState >= 0 && visualState < (int)images.size() ? images[(size_t)visualState].get() : nullptr;
}

void SvgPushButton::setInset(float newInset)
{
    if (newInset == inset)
        return;

    inset = newInset;
    repaint();
}

void SvgPushButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        paintFocusBackground(g);

    drawButtonImage(g, getImage(getVisualState()), getLocalBounds(), inset, isEnabled() ? 1.0f : 0.5f);
}

} // namespace mivo
