/*
 * Finds a display text by parameter index; a missing entry or an empty function gives empty text.
 */
#include "core/parameters/ParameterTextProviders.h"

juce::String ParameterTextProviders::getTextForValue(int index, float value) const
{
    auto found = valueTexts.find(index);
    return found != valueTexts.end() && found->second ? found->second(index, value) : juce::String();
}

juce::String ParameterTextProviders::getTextForInteger(int, int) const
{
    return {};
}
