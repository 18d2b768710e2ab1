/*
 * Joins a kind and a payload into one string and takes them apart at the first "//". A payload may
 * therefore contain "//", but a kind must not.
 */
#include "foundation/files/ClipboardText.h"

namespace clipboard
{

namespace
{
const char* const separator = "//";
}

void makeText(juce::String& clipboard, const juce::String& kind, const juce::String& payload)
{
    clipboard = kind + separator + payload;
}

bool hasKind(const juce::String& text, const juce::String& kind)
{
    return text.isNotEmpty() && text.startsWith(kind);
}

juce::String getPayload(const juce::String& text)
{
    const auto at = text.indexOf(separator);

    if (at < 0)
        return {};

    // Skips the separator's two characters: in "PATCH//a//b" it is found at 5, and the text from 7
    // is "a//b".
    return text.substring(at + 2);
}

} // namespace clipboard
