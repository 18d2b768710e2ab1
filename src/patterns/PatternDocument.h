#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/**
    Reading a pattern state that came from outside the program (the
    clipboard, a dragged clip): strict Base64, then a linear check of the text
    before the XML parser sees it, since that parser is recursive and not
    hardened. Stateless; message thread.
*/
namespace patternDocument
{

/** Nesting deeper than this is refused: a pattern state is three levels deep. */
constexpr int maxNesting = 32;

/**
    Standard Base64 (RFC 4648 alphabet, groups of four, "=" only as the third
    or fourth character of the last group). False for anything else; the
    output is then unspecified.
*/
bool decodeBase64(const juce::String& text, juce::MemoryBlock& output);

/**
    The root element of the UTF-8 bytes, or null when they are not valid
    UTF-8, nest deeper than maxNesting, hold markup the program never writes
    (comments, DOCTYPE, CDATA, processing instructions other than the XML
    declaration) or do not parse.
*/
std::unique_ptr<juce::XmlElement> parseGuarded(const juce::MemoryBlock& utf8);

} // namespace patternDocument
