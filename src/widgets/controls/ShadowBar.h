#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A translucent strip that darkens what lies below its top edge; stays on top and lets clicks through. */
class ShadowBar : public juce::Component
{
public:
    ShadowBar();

    void paint(juce::Graphics&) override;
};
