#pragma once

#include <juce_core/juce_core.h>

/**
    The options the transform functions read from their settings element,
    bounded: the element may come from a saved document.
*/
namespace transform::options
{

/** Largest shift or roll in either direction. */
constexpr int maxAmount = 1024;

/** "Value": 0 without a settings element, a non-finite or unreadable value; limited to 32-bit integers. */
double value(const juce::XmlElement* settings);

/** "Amount" limited to -maxAmount .. maxAmount; 0 when missing. */
int amount(const juce::XmlElement* settings);

/** "Coherent", with the fallback when missing or not a boolean. */
bool coherent(const juce::XmlElement* settings, bool fallback);

} // namespace transform::options
