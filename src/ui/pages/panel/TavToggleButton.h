#pragma once

#include "ui/pages/panel/ButtonFace.h"
#include "widgets/buttons/ToggleButton.h"

namespace panel
{

/** The panel's toggle button: the off or on face, fill, label and text colour, shaded by the mouse. */
class TavToggleButton : public mivo::ToggleButton
{
public:
    struct Style
    {
        ButtonFace face;
        juce::Colour offFillColour;
        juce::String offLabel;
        juce::Colour offTextColour;
        juce::Colour onFillColour;
        juce::String onLabel;
        juce::Colour onTextColour;
    };

    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    void paint(juce::Graphics&) override;

private:
    Style style;
};

} // namespace panel
