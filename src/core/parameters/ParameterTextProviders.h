#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <map>

/**
    Texts that a parameter may take from elsewhere than its display settings:
    one table giving a text for (index, value), one for (index, integer).
    Message thread.
*/
class ParameterTextProviders
{
public:
    using ValueText = std::function<juce::String(int index, float value)>;
    using IntegerText = std::function<juce::String(int index, int value)>;

    std::map<int, ValueText> valueTexts;
    std::map<int, IntegerText> integerTexts;

    /** The value table's text for the index, or empty text when it has no entry. */
    juce::String getTextForValue(int index, float value) const;

    /** Empty text: integer texts are not looked up. */
    juce::String getTextForInteger(int index, int value) const;
};
