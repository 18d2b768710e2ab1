#pragma once

#include "widgets/controls/AbstractRotary.h"

/**
    The plain horizontal slider of property sheets and dialogs: a thin track
    with a green value bar and a round thumb that follows the mouse, and the
    value box at its right. Message thread.
*/
class FlatSlider : public AbstractRotary
{
public:
    /** The converter is borrowed and may be null; a value-box width of -1 gives 58 px. */
    FlatSlider(const LexicalConverter<double>* converter, int valueBoxWidth);

    int getValueBoxWidth() const noexcept { return valueBoxWidth; }

    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    void resized() override;

protected:
    void paintKnob(juce::Graphics&) override;

private:
    int valueBoxWidth;
    bool focusedByTab = false;
};
