#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/**
    The value texts that the plain attribute kinds read and write, shared so that
    every kind treats a missing text, a bad text and numbers the same way. The
    element's value is its first child's text. Message thread.
*/
namespace attributetext
{

/** The element's first child's text; empty when the element has no child. */
std::optional<juce::String> read(const juce::XmlElement& element);

/** Base 10 as the C library's string-to-long reads it (saturating at the int range); no digits gives 0. */
int toInt(const juce::String& text);

/** A decimal number under the "C" convention; text that does not begin with a number gives 0. */
double toDouble(const juce::String& text);

/** Exactly "true" or "1", "false" or "0"; anything else gives the fallback. */
bool toBool(const juce::String& text, bool fallback);

} // namespace attributetext
