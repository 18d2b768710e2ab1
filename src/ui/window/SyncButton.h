#pragma once

#include "widgets/buttons/ToggleButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The metre panel's sync switch: a rounded lamp, yellow while on and grey
    while off (lighter under the mouse), with its text ("EXT" or "INT") in
    near-black. It toggles itself on click. Message thread.
*/
class SyncButton : public mivo::ToggleButton
{
public:
    SyncButton(const juce::String& text, const juce::Font& font);

    const juce::String& getText() const noexcept { return text; }
    /** The fill for the current state and visual state. */
    juce::Colour getFillColour() const;

    void paint(juce::Graphics&) override;

private:
    juce::String text;
    juce::Font font;
};
