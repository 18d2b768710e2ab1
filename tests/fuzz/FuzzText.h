#pragma once

#include <juce_core/juce_core.h>

#include <optional>

/** The input as text when it is UTF-8, as every text the parsers get is (a
    JUCE string read from a checked document or typed in); nothing otherwise.
*/
inline std::optional<juce::String> fuzzText(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);

    if (size > 1 << 20 || !juce::CharPointer_UTF8::isValidString(text, (int)size))
        return std::nullopt;

    return juce::String::fromUTF8(text, (int)size);
}
