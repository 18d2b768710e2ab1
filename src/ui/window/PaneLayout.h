#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class Dictionary;

namespace ui
{

/** A pane size stored in the layout: a value that is no number gives the default, and any value is kept
    within minimum and a bound no screen reaches, so a damaged layout cannot hide or swamp a pane. */
int readPaneSize(const Dictionary& group, const juce::String& key, int defaultValue, int minimum);

} // namespace ui
