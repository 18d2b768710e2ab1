#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Reading a pattern state that came from outside the program (the
    clipboard, a dragged clip): strict Base64, then the check every document from
    outside passes before the XML parser sees it. Stateless; message thread.
*/
namespace patternDocument
{

/**
    Standard Base64 (RFC 4648 alphabet, groups of four, "=" only as the third
    or fourth character of the last group). False for anything else; the
    output is then unspecified.
*/
bool decodeBase64(const juce::String& text, juce::MemoryBlock& output);

/**
    The root element of the UTF-8 bytes, or null when they hold a zero byte or
    fail the check that every document from outside passes.
*/
std::unique_ptr<juce::XmlElement> parseGuarded(const juce::MemoryBlock& utf8);

} // namespace patternDocument
