#pragma once

#include "widgets/buttons/RadioButton.h"

namespace mivo
{

/** A radio button drawn as a ring with a dot when selected, followed by its text. */
class TextRadioButton : public RadioButton
{
public:
    TextRadioButton(juce::String text, int groupId, int buttonId);

    /** The text's width in the font plus 24. */
    int getIdealWidth() const;

    /** Store, resize to the ideal width (height kept) and repaint, when changed. */
    void setText(const juce::String& text);
    void setFont(juce::Font font);
    void resizeToIdealWidth();

    void setTextColour(juce::Colour colour);
    void setDotColour(juce::Colour colour);
    void setRingColour(juce::Colour colour);

    void paint(juce::Graphics&) override;

private:
    void setColour(juce::Colour& slot, juce::Colour colour);

    juce::String text;
    juce::Font font;
    juce::Colour textColour;
    juce::Colour dotColour{0xff00bc42};
    juce::Colour ringColour{0xff4a4a4a};
};

} // namespace mivo
