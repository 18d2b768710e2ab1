#pragma once

#include <juce_graphics/juce_graphics.h>

/**
    Lays out tooltip text with a small line markup, at most 400 px wide: a line
    that starts with "%BOLD%" is set bold one step larger, "%SMALL%" bold three
    steps smaller, "%NORMAL%" (and any other line) regular at the standard
    height; the marker itself is not shown. Markers count only at the start of a
    line and only in upper case. Text between double quotes is never split into
    lines. Message thread (uses the UI fonts).
*/
void layoutMarkupText(juce::TextLayout& out, const juce::String& text, juce::Colour colour);
