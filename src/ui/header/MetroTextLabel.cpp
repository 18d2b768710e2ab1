/*
 * Draws one line of text in a settable font, colour and justification, repainting after each
 * change, and reports the text's size so that a caller can lay it out.
 */
#include "ui/header/MetroTextLabel.h"

#include "foundation/resources/FontHolder.h"

MetroTextLabel::MetroTextLabel() : font(FontHolder::getInstance()->getRegularFont())
{
    setInterceptsMouseClicks(false, false);
}

void MetroTextLabel::setFont(const juce::Font& newFont)
{
    font = newFont;
    repaint();
}

void MetroTextLabel::setColour(juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void MetroTextLabel::setText(const juce::String& newText)
{
    text = newText;
    repaint();
}

void MetroTextLabel::setJustification(juce::Justification newJustification)
{
    justification = newJustification;
    repaint();
}

int MetroTextLabel::getTextWidth() const
{
    return font.getStringWidth(text);
}

int MetroTextLabel::getTextHeight() const
{
    // Rounded up so that a fractional font height is not cut off: 14.2 gives 15.
    return static_cast<int>(std::ceil(font.getHeight()));
}

void MetroTextLabel::paint(juce::Graphics& g)
{
    g.setColour(colour);
    g.setFont(font);
    // The final true shortens text that is too wide with an ellipsis.
    g.drawText(text, getLocalBounds(), justification, true);
}
