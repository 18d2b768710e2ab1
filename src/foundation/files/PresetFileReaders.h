#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** Readers of the preset documents kept in the user's library, for the preset
    finder and the preset loaders. Each gives the document element (owned by
    the caller) or null; none throws. The text is parsed only when it passes
    xml::parseOutsideDocument's check. Any thread.
*/
namespace filesystem
{
/** The plug-in state carried as the chunk of an ".fxp" file: "VC2!", a
    little-endian 32-bit length and the XML text. Null when the file is
    missing, shorter than 64 bytes, states a chunk that does not fit in it,
    or its chunk is not in that form.
*/
std::unique_ptr<juce::XmlElement> readFxpChunk(const juce::String& path);

/** The same for an ".fxb" bank file. */
std::unique_ptr<juce::XmlElement> readFxbChunk(const juce::String& path);

/** The preset text of a file by kind (0 an XML document, 1 the chunk of an
    ".fxp" file, 2 of an ".fxb" file), parsed; null when the file does not
    exist or does not parse.
*/
std::unique_ptr<juce::XmlElement> readPresetDocument(const juce::String& path, int kind);

/** As readPresetDocument after cutting the path at its last "/" (a bank
    location's program number).
*/
std::unique_ptr<juce::XmlElement> readBankDocument(const juce::String& path, int kind);

} // namespace filesystem
