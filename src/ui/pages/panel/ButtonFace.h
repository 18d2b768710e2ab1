#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace panel
{

/** The look that the toggle and momentary buttons share: a rounded face with a centred label. */
struct ButtonFace
{
    float borderWidth = 0.0f;
    juce::Colour borderColour;
    float radius = 0.0f;
    int fontStyle = 1;
    float fontSize = 13.0f;
};

/** The colour as the visual state shows it: shaded by 0.1 under the mouse and by 0.15 while pressed. */
juce::Colour shadeForState(juce::Colour colour, int visualState);

/** Fills and outlines the face in the bounds and draws the label centred, without ellipsis. */
void paintButtonFace(juce::Graphics& g, juce::Rectangle<int> bounds, const ButtonFace& face,
                     juce::Colour fill, juce::Colour text, const juce::String& label, int visualState);

} // namespace panel
