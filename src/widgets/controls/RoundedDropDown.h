#pragma once

#include "widgets/controls/DropDown.h"

/**
    The editor's standard drop-down look: a rounded box (filled, outlined or
    both), the selected text at the left and the arrow pair at the right, a
    blue outline while the focus came by Tab. Message thread.
*/
class RoundedDropDown : public DropDown
{
public:
    RoundedDropDown() = default;

    /** The fill behind the box; transparent for none. */
    void setFrameColour(juce::Colour colour);
    /** The 1 px outline; transparent for none. */
    void setBorderColour(juce::Colour colour);
    juce::Colour getFrameColour() const noexcept { return frameColour; }
    juce::Colour getBorderColour() const noexcept { return borderColour; }

    /** Where the selected text goes in a box of that size: everything left of the arrow. */
    static juce::Rectangle<int> textArea(int width, int height);
    /** The 14 px square of the arrow pair, 2 px from the right edge. */
    static juce::Rectangle<int> arrowArea(int width, int height);

    void paint(juce::Graphics&) override;
    void enablementChanged() override;

private:
    juce::Colour frameColour{0xff4a4a4a};
    juce::Colour borderColour{juce::Colours::transparentBlack};
};
