#pragma once

#include "widgets/controls/AbstractRotary.h"

/**
    The plain knob of property sheets and dialogs: a 247.5 degree ring with a
    yellow value sweep, dragged relatively, and a flat, centred value box
    below it. Meant for the default range 0 to 1. Message thread.
*/
class FlatRotary : public AbstractRotary
{
public:
    /** The converter is borrowed and may be null. */
    explicit FlatRotary(const LexicalConverter<double>* converter);

    void resized() override;

protected:
    void paintKnob(juce::Graphics&) override;
    juce::TextEditor* createValueBoxEditor() override;
};
