#pragma once

#include "ui/pages/panel/ButtonFace.h"
#include "widgets/buttons/PushButton.h"

namespace panel
{

/** The panel's momentary button: one face, fill, label and text colour, shaded by the mouse. */
class TavPushButton : public mivo::PushButton
{
public:
    struct Style
    {
        ButtonFace face;
        juce::Colour fillColour;
        juce::String label;
        juce::Colour textColour;
    };

    void setStyle(const Style& newStyle);
    const Style& getStyle() const noexcept { return style; }

    void paint(juce::Graphics&) override;

private:
    Style style;
};

} // namespace panel
