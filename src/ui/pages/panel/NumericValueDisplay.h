#pragma once

#include "widgets/controls/Spinner.h"

namespace panel
{

/**
    The panel's numeric value: a spinner without stepper buttons whose text
    box fills the control inside its border, drawn over a rounded background
    and outline. Typing and the wheel are the spinner's. Message thread.
*/
class NumericValueDisplay : public Spinner
{
public:
    struct Style
    {
        juce::Colour backgroundColour;
        float radius = 0.0f;
        float borderWidth = 1.0f;
        juce::Colour borderColour;
        int fontStyle = 1;
        float fontSize = 15.0f;
        juce::Colour fontColour;
    };

    NumericValueDisplay();

    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    void paint(juce::Graphics&) override;
    void layoutChildren() override;

private:
    Style style;
};

} // namespace panel
