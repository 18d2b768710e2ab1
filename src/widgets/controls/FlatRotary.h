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

private:
    // The ring and its gap change only with the size, the focus and the
    // display scale: drawn once into an image, a page of rotaries repaints
    // by stroking only the value sweep.
    juce::Image ringImage;
    juce::Rectangle<int> ringKnob;
    float ringScale = 0.0f;
    bool ringFocused = false;
};
