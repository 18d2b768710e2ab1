#include "core/HostParameter.h"

HostParameter::HostParameter(int index) : name("Param" + juce::String(index).paddedLeft('0', 3)) {}

juce::String HostParameter::getText(float normalised, int maximumLength) const
{
    return juce::String(normalised * 100.0f, 2).substring(0, maximumLength);
}

float HostParameter::getValueForText(const juce::String& text) const
{
    return juce::jlimit(0.0f, 1.0f, text.retainCharacters("0123456789.-").getFloatValue() / 100.0f);
}
