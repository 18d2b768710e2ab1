/*
 * Bounds what a stored document can bring in, by range-checking numbers before they are narrowed
 * and by cutting child counts short.
 */
#include "hosting/mixer/XmlReading.h"

#include "foundation/files/XmlHelpers.h"

namespace mixer
{

std::optional<int> readBoundedInt(const juce::XmlElement& element, juce::StringRef tag, int fallback, int low,
                                  int high)
{
    const auto value = xml::getChildInt64(element, tag, fallback);
    if (value < low || value > high)
        return std::nullopt;
    return static_cast<int>(value);
}

int countChildrenUpTo(const juce::XmlElement& element, juce::StringRef tag, int limit)
{
    int count = 0;
    for (auto* child : element.getChildWithTagNameIterator(tag))
    {
        juce::ignoreUnused(child);
        // With a limit of 3 and ten children the loop stops at 4, enough to show the limit is
        // exceeded.
        if (++count > limit)
            break;
    }
    return count;
}

} // namespace mixer
