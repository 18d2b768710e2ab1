/*
 * Draws a radio button by hand: text, ring, focus outline, then dot. Text and font changes also
 * alter the width, while colour changes only repaint. Each setter returns early when nothing
 * changed.
 */
#include "widgets/buttons/TextRadioButton.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace mivo
{

TextRadioButton::TextRadioButton(juce::String textToShow, int groupId, int buttonId)
    : RadioButton(groupId, buttonId), text(std::move(textToShow)), font(regularFont()),
      textColour(getStyleColour(5))
{
}

int TextRadioButton::getIdealWidth() const
{
    // The text starts at x = 22, which leaves 2 spare pixels on its right: a text 50 wide gives
    // 74.
    return font.getStringWidth(text) + 24;
}

void TextRadioButton::setText(const juce::String& newText)
{
    if (newText == text)
        return;

    text = newText;
    resizeToIdealWidth();
    // A new text can have the same width, and an unchanged size causes no repaint by itself.
    repaint();
}

void TextRadioButton::setFont(juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    resizeToIdealWidth();
    repaint();
}

void TextRadioButton::resizeToIdealWidth()
{
    setSize(getIdealWidth(), getHeight());
}

// The slot is a reference to one of the three colour members, so the comparison and the store act
// on the member itself.
void TextRadioButton::setColour(juce::Colour& slot, juce::Colour colour)
{
    if (slot == colour)
        return;

    slot = colour;
    repaint();
}

void TextRadioButton::setTextColour(juce::Colour colour)
{
    setColour(textColour, colour);
}

void TextRadioButton::setDotColour(juce::Colour colour)
{
    setColour(dotColour, colour);
}

void TextRadioButton::setRingColour(juce::Colour colour)
{
    setColour(ringColour, colour);
}

void TextRadioButton::paint(juce::Graphics& g)
{
    const auto h = (float)getHeight();
    const float alpha = isEnabled() ? 1.0f : 0.5f;

    auto textArea = getLocalBounds();
    // jmin keeps the cut within a button narrower than 22, whose text area is then empty.
    textArea.removeFromLeft(juce::jmin(22, textArea.getWidth()));

    if (!textArea.isEmpty())
    {
        g.setColour(textColour.withMultipliedAlpha(alpha));
        g.setFont(font);
        g.drawText(text, textArea, juce::Justification::centredLeft, true);
    }

    // With a height of 20 the ring covers x 1 to 17 and y 2 to 18; the dot below, x 5 to 13 and y
    // 6 to 14, shares its centre (9, 10).
    const juce::Rectangle<float> ring(1.0f, h / 2.0f - 8.0f, 16.0f, 16.0f);
    g.setColour(ringColour);
    g.fillEllipse(ring);

    if (shouldDrawFocus())
    {
        g.setColour(getStyleColour(4));
        g.drawEllipse(ring, 1.2f);
    }

    if (isSelected())
    {
        g.setColour(dotColour.withMultipliedAlpha(alpha));
        g.fillEllipse(5.0f, h / 2.0f - 4.0f, 8.0f, 8.0f);
    }
}

} // namespace mivo
