/*
 * Reads an integer attribute digit by digit, so that oversized values pin at the ends of int.
 */
#include "patterns/IntAttribute.h"

#include <climits>
#include <cstdint>

namespace pattern
{

int readIntAttribute(const juce::XmlElement& element, const juce::Identifier& name, int fallback)
{
    if (!element.hasAttribute(name.toString()))
        return fallback;

    const auto text = element.getStringAttribute(name);
    auto p = text.getCharPointer().findEndOfWhitespace();

    const auto negative = *p == '-';
    if (negative)
        ++p;

    // One past INT_MAX in magnitude is enough to know the value pins.
    constexpr std::int64_t limit = (std::int64_t)INT_MAX + 1;
    std::int64_t magnitude = 0;
    // Capping each round at 2147483648 keeps the product within 64 bits however many digits
    // follow, and still lets -2147483648 through exactly.
    for (; juce::CharacterFunctions::isDigit(*p); ++p)
        magnitude = juce::jmin(limit, magnitude * 10 + (*p - '0'));

    const auto value = negative ? -magnitude : magnitude;
    return (int)juce::jlimit((std::int64_t)INT_MIN, (std::int64_t)INT_MAX, value);
}

} // namespace pattern
