/*
 * Reads an element's value text and converts it so that bad text ends as a fallback value and not
 * as an error.
 */
#include "values/attributes/AttributeText.h"

#include "foundation/text/TextHelpers.h"

namespace attributetext
{

std::optional<juce::String> read(const juce::XmlElement& element)
{
    auto* first = element.getFirstChildElement();
    if (first == nullptr)
        return std::nullopt;

    return first->getText();
}

int toInt(const juce::String& text)
{
    return text::parseInt(text).value_or(0);
}

double toDouble(const juce::String& text)
{
    return text::parseDouble(text).value_or(0.0);
}

bool toBool(const juce::String& text, bool fallback)
{
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    // The comparison is exact, so "True" and " 1" both end here.
    return fallback;
}

} // namespace attributetext
