#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace components
{

/** A plain filled panel; opaque when its colour is, and it lets clicks through to its children only. */
class Block : public juce::Component
{
public:
    explicit Block(juce::Colour colour);

    void paint(juce::Graphics&) override;

private:
    juce::Colour colour;
};

} // namespace components
