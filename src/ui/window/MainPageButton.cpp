/*
 * Draws a radio button as a text label with an optional coloured dot before it, and selects it in
 * its group on a click or the Return key. Changing the label or swatch only repaints, so the owner
 * must ask getWantedWidth again and lay the button out anew.
 */
#include "ui/window/MainPageButton.h"

#include "foundation/resources/FontHolder.h"
#include "widgets/lookandfeel/StyleColours.h"

#include <cmath>

namespace ui
{
namespace
{
/** The swatch and its margins; the label starts after it. */
constexpr int swatchRoom = 22;
} // namespace

MainPageButton::MainPageButton(const juce::String& text, int pageId)
    : mivo::RadioButton(1, pageId), label(text),
      font(FontHolder::getInstance()->getBoldFont().withHeight(fontSizeForStep(-2)))
{
}

void MainPageButton::setLabel(const juce::String& newLabel)
{
    label = newLabel;
    repaint();
}

void MainPageButton::setSwatch(juce::Colour colour)
{
    swatchShown = true;
    swatch = colour;
    repaint();
}

void MainPageButton::clearSwatch()
{
    swatchShown = false;
    repaint();
}

void MainPageButton::buttonClicked()
{
    selectInGroup(true);
}

// Other keys, and Return on a disabled button, are reported as unused so that JUCE can offer them
// elsewhere.
bool MainPageButton::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    selectInGroup(true);
    return true;
}

int MainPageButton::getWantedWidth() const
{
    // Rounded up so the last letter fits: a 50.3 pixel label wants 59, or 81 with the swatch's 22
    // added.
    return (int)std::ceil(font.getStringWidthFloat(label)) + (swatchShown ? 30 : 8);
}

void MainPageButton::paint(juce::Graphics& g)
{
    auto area = getLocalBounds();

    if (swatchShown)
    {
        g.setColour(swatch);
        g.fillEllipse((float)area.getX() + 4.0f, (float)area.getY() + 5.0f, 14.0f, 14.0f);
        area.removeFromLeft(std::min(area.getWidth(), swatchRoom));
    }

    // Selection wins over the hover and pressed colour.
    if (isSelected())
        g.setColour(getStyleColour(5));
    else if (getVisualState() != normal)
        g.setColour(getStyleColour(8));
    else
        g.setColour(getStyleColour(7));

    g.setFont(font);
    // The lower limit keeps the height from going negative in a button under 8 pixels high.
    const auto textArea = area.withTrimmedTop(4).withHeight(std::max(0, area.getHeight() - 8));
    g.drawText(label, textArea, juce::Justification::centredLeft, false);

    const bool focus = shouldDrawFocus();

    if (focus || isSelected())
    {
        // Focus wins over selection for the underline's colour.
        g.setColour(getStyleColour(focus ? 3 : 4));
        g.fillRect(juce::Rectangle<float>(swatchShown ? (float)swatchRoom : 0.0f, (float)getHeight() - 2.0f,
                                          font.getStringWidthFloat(label), 1.0f));
    }
}

} // namespace ui
