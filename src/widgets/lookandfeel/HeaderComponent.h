#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The coloured bar across the top of the editor, optionally casting a soft
    shadow onto what lies below it. Clicks on its empty parts go to whatever
    lies behind it; its children get theirs. Message thread.
*/
class HeaderComponent : public juce::Component
{
public:
    HeaderComponent(bool castsShadow, juce::Colour colour);

    juce::Colour getFillColour() const noexcept { return colour; }

    void paint(juce::Graphics&) override;

private:
    juce::DropShadower shadower{juce::DropShadow(juce::Colour(0x90000000), 4, {0, 0})};
    juce::Colour colour;
};
