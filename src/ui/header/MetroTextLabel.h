#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A plain caption of the transport and metre panel; clicks pass through to what lies below. */
class MetroTextLabel : public juce::Component
{
public:
    MetroTextLabel();

    void setFont(const juce::Font& newFont);
    void setColour(juce::Colour newColour);
    void setText(const juce::String& newText);
    void setJustification(juce::Justification newJustification);

    int getTextWidth() const;
    int getTextHeight() const;

    void paint(juce::Graphics&) override;

private:
    juce::Font font;
    juce::String text;
    juce::Colour colour{0xff1d1d1d};
    juce::Justification justification{juce::Justification::centredLeft};
};
