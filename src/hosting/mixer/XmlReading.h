#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace mixer
{

/**
    Reads a decimal child as the mixer section stores its numbers (text without
    digits reads as 0, a missing or empty child as the fallback) and gives
    nothing when the value, the fallback included, lies outside [low, high].
    The text is read at 64 bits first, so a number too large for an int is
    refused instead of being cut down to a valid-looking one.
*/
std::optional<int> readBoundedInt(const juce::XmlElement& element, juce::StringRef tag, int fallback, int low,
                                  int high);

/** The number of children with the tag, counting no further than limit + 1: a huge element costs no more to
 * refuse. */
int countChildrenUpTo(const juce::XmlElement& element, juce::StringRef tag, int limit);

} // namespace mixer
