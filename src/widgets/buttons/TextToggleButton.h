#pragma once

#include "widgets/buttons/ToggleButton.h"

#include <map>
#include <utility>

namespace mivo
{

/**
    A toggle button that shows a text (one for on, one for off) in a colour
    pair per visual state and on flag. Pairs never set are transparent, so a
    button whose colours were never set draws nothing visible.
*/
class TextToggleButton : public ToggleButton
{
public:
    TextToggleButton(juce::String onText, juce::String offText);
    explicit TextToggleButton(juce::String text);

    /** Sets both texts; repaints when either changed. */
    void setText(const juce::String& text);
    const juce::String& getOnText() const noexcept { return onText; }
    const juce::String& getOffText() const noexcept { return offText; }

    void setFont(juce::Font font);
    void setJustification(juce::Justification justification);

    void setTextColour(bool on, int visualState, juce::Colour colour);
    void setBackgroundColour(bool on, int visualState, juce::Colour colour);
    void setColours(bool on, int visualState, juce::Colour text, juce::Colour background);

    void paint(juce::Graphics&) override;

private:
    struct Colours
    {
        juce::Colour text;
        juce::Colour background;
    };

    juce::String onText, offText;
    juce::Font font;
    juce::Justification justification{juce::Justification::centred};
    std::map<std::pair<int, bool>, Colours> colours;
};

} // namespace mivo
