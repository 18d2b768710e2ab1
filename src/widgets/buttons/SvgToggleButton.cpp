/*
 * Keeps one image per pair of visual state and on flag and paints the matching one.
 */
#include "widgets/buttons/SvgToggleButton.h"

#include "widgets/buttons/ButtonImage.h"

namespace mivo
{

void SvgToggleButton::setImage(bool on, int visualState, std::unique_ptr<juce::Drawable> image)
{
    images[{visualState, on}] = std::move(image);
    repaint();
}

void SvgToggleButton::setInset(float newInset)
{
    if (newInset == inset)
        return;

    inset = newInset;
    repaint();
}

void SvgToggleButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        paintFocusBackground(g);

    // find, unlike the [] used in setImage, adds no empty entry for a combination that was never
    // set.
    const auto found = images.find({getVisualState(), getToggleState()});

    if (found != images.end())
        drawButtonImage(g, found->second.get(), getLocalBounds(), inset, 1.0f);
}

} // namespace mivo
