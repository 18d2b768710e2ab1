#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The layout the header's meters and tempo widget share: a 16 px icon at
    the left and the text after it; 21 px wide or less, only the icon,
    squeezed into the width. Message thread.
*/
namespace meterlayout
{

juce::Rectangle<int> iconArea(juce::Rectangle<int> bounds);
/** Where the text is drawn: the text column less 2 px at its left. */
juce::Rectangle<int> textArea(juce::Rectangle<int> bounds);

/** The icon stretched into its area, then the text left-aligned in its area, without an ellipsis. */
void paint(juce::Graphics&, juce::Rectangle<int> bounds, juce::Drawable* icon, const juce::String& text,
           const juce::Font& font, juce::Colour textColour);

/** The regular UI font at 10 points. */
juce::Font font();

} // namespace meterlayout
