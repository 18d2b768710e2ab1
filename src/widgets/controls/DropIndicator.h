#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The marker of a drop target: a box in the theme's drop colour with a contrasting outline. */
class DropIndicator : public juce::Component
{
public:
    void paint(juce::Graphics&) override;
};
