#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    Turns a control value into the text a user sees and typed text back into a
    value, and tells a widget how the value behaves (unipolar, discrete, steps).

    Sliders, spinners, drop-downs, property sheets and editors hold a plain
    pointer to one converter and never format or parse values themselves. A
    converter holds only what it was constructed with, so all operations are
    const and any thread may use one instance for any number of widgets.
*/
template <typename Value>
class LexicalConverter
{
public:
    virtual ~LexicalConverter() = default;

    /** The text shown for a value. */
    virtual juce::String toText(Value value) const = 0;

    virtual bool isUnipolar() const { return false; }

    /** The value a typed text means; empty when the text is not understood. Never throws. */
    virtual std::optional<Value> fromText(juce::String text) const
    {
        juce::ignoreUnused(text);
        return {};
    }

    virtual bool isDiscrete() const { return false; }

    /** Number of steps of a discrete value; 0 for a continuous one. */
    virtual int getNumSteps() const { return 0; }
};
