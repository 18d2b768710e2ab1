#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** An insertion mark: its whole bounds filled with the theme's reticle colour. Takes no clicks. */
class Reticle : public juce::Component
{
public:
    Reticle();
    void paint(juce::Graphics& g) override;
};
