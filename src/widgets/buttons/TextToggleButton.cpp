/*
 * Draws a text over a filled background, both coloured by the pair of visual state and on flag.
 * The single-colour setters go through setColours, which alone stores a pair and repaints if it
 * differs. Painting looks the pair up afresh, so a state change needs no more than a repaint.
 */
#include "widgets/buttons/TextToggleButton.h"

#include "widgets/lookandfeel/RYNLookAndFeel.h"
#include "widgets/lookandfeel/StyleColours.h"

namespace mivo
{

TextToggleButton::TextToggleButton(juce::String on, juce::String off)
    : onText(std::move(on)), offText(std::move(off)), font(boldFont())
{
}

TextToggleButton::TextToggleButton(juce::String text) : TextToggleButton(text, text) {}

void TextToggleButton::setText(const juce::String& text)
{
    // Both texts are compared because the two-text constructor may have made them differ.
    if (text == onText && text == offText)
        return;

    onText = offText = text;
    repaint();
}

void TextToggleButton::setFont(juce::Font newFont)
{
    if (newFont == font)
        return;

    font = newFont;
    repaint();
}

void TextToggleButton::setJustification(juce::Justification newJustification)
{
    if (newJustification == justification)
        return;

    justification = newJustification;
    repaint();
}

void TextToggleButton::setTextColour(bool on, int visualState, juce::Colour colour)
{
    // The [] lookup creates a transparent pair when there is none, so the half not being set keeps
    // its old value or stays transparent.
    auto& entry = colours[{visualState, on}];
    setColours(on, visualState, colour, entry.background);
}

void TextToggleButton::setBackgroundColour(bool on, int visualState, juce::Colour colour)
{
    auto& entry = colours[{visualState, on}];
    setColours(on, visualState, entry.text, colour);
}

void TextToggleButton::setColours(bool on, int visualState, juce::Colour text, juce::Colour background)
{
    auto& entry = colours[{visualState, on}];

    if (entry.text == text && entry.background == background)
        return;

    entry = {text, background};
    repaint();
}

void TextToggleButton::paint(juce::Graphics& g)
{
    const auto& entry = colours[{getVisualState(), getToggleState()}];

    if (!entry.background.isTransparent())
    {
        g.setColour(entry.background);
        // Leaves 3 pixels free on each side: a 100 × 30 button gets a 94 × 24 fill. jmax stops the
        // size going negative on a button smaller than 6.
        g.fillRect(3, 3, juce::jmax(getWidth() - 6, 0), juce::jmax(getHeight() - 6, 0));
    }

    g.setColour(entry.text);
    g.setFont(font);
    g.drawText(getToggleState() ? onText : offText, getLocalBounds(), justification, true);

    // Drawn last, so the focus frame lies over the text and background.
    if (shouldDrawFocus())
    {
        g.setColour(getStyleColour(3));
        g.drawRect(getLocalBounds().toFloat(), 1.0f);
    }
}

} // namespace mivo
