#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The shared look of the header's position, tempo and time-signature
    displays: monospaced text as high as the display, right-aligned, lighter
    while hovered, with an underline under the text while the focus came by
    Tab. Message thread.
*/
namespace displaylook
{

/** The monospaced face at height 15; displays set their height from resized. */
juce::Font monospacedFont();

/** The text and, when underlined, the 1 px underline under it. */
void paint(juce::Graphics&, juce::Component& display, const juce::String& text, const juce::Font& font,
           bool hovered, bool underlined, bool ellipsis);

} // namespace displaylook
