/*
 * Keeps an image and a background colour for each pair of visual state and selection, and paints
 * the pair that matches the button at that moment.
 */
#include "widgets/buttons/SvgRadioButton.h"

#include "widgets/buttons/ButtonImage.h"

namespace mivo
{

SvgRadioButton::SvgRadioButton(int groupId, int buttonId) : RadioButton(groupId, buttonId) {}

void SvgRadioButton::setImage(bool selected, int visualState, std::unique_ptr<juce::Drawable> image,
                              juce::Colour background)
{
    const std::pair<int, bool> key{visualState, selected};
    // emplace leaves an existing key untouched, so the old entry has to go first.
    entries.erase(key);
    entries.emplace(key, Entry{std::move(image), background});
    repaint();
}

void SvgRadioButton::setInset(float newInset)
{
    if (newInset == inset)
        return;

    inset = newInset;
    repaint();
}

void SvgRadioButton::paint(juce::Graphics& g)
{
    if (shouldDrawFocus())
        paintFocusBackground(g);

    const auto found = entries.find({getVisualState(), isSelected()});

    // A combination that was never set shows just the focus background, if that is drawn.
    if (found == entries.end())
        return;

    if (!found->second.background.isTransparent())
    {
        g.setColour(found->second.background);
        g.fillRect(getLocalBounds());
    }

    drawButtonImage(g, found->second.image.get(), getLocalBounds(), inset, 1.0f);
}

} // namespace mivo
