/*
 * Turns a library path and a kind number into a parsed XML tree. Kind 0 passes the whole file to
 * the XML check, while kinds 1 and 2 share one chunk reader and differ only in where the chunk's
 * size field sits. A bank path first loses its last segment, then takes the same route.
 */
#include "foundation/files/PresetFileReaders.h"

#include "foundation/files/OutsideXml.h"

namespace filesystem
{
namespace
{
constexpr juce::int64 minimumFileSize = 64;

uint32_t bigEndianAt(const juce::MemoryBlock& header, size_t offset)
{
    return juce::ByteOrder::bigEndianInt(static_cast<const char*>(header.getData()) + offset);
}

// Every length stated in the file is checked against the file before
// anything is read by it: a short, truncated or oversized chunk gives null.
std::unique_ptr<juce::XmlElement> readChunk(const juce::String& path, size_t chunkSizeOffset)
{
    // Tested before the File is built, since juce::File asserts on a relative path in debug
    // builds.
    if (!juce::File::isAbsolutePath(path))
        return nullptr;

    const juce::File file(path);
    const auto fileSize = file.getSize();
    // The chunk follows its four-byte size field: offset 56 puts it at byte 60, offset 156 at byte
    // 160, which the 64-byte minimum alone would not cover.
    const auto chunkStart = (juce::int64)chunkSizeOffset + 4;

    if (!file.existsAsFile() || fileSize < minimumFileSize || fileSize < chunkStart)
        return nullptr;

    juce::FileInputStream in(file);

    if (!in.openedOk())
        return nullptr;

    juce::MemoryBlock header;

    if (in.readIntoMemoryBlock(header, chunkStart) != (size_t)chunkStart)
        return nullptr;

    // Widened from unsigned 32 bits, so a size of 0x80000000 or more stays positive in the
    // comparisons below. The lower bound of 8 covers the tag and the text length, both read before
    // the text.
    const auto chunkSize = (juce::int64)bigEndianAt(header, chunkSizeOffset);

    if (chunkSize < 8 || chunkSize > fileSize - chunkStart)
        return nullptr;

    juce::MemoryBlock chunk;

    if (in.readIntoMemoryBlock(chunk, chunkSize) != (size_t)chunkSize)
        return nullptr;

    auto* bytes = static_cast<const char*>(chunk.getData());

    if (std::memcmp(bytes, "VC2!", 4) != 0)
        return nullptr;

    const auto textLength = (juce::int64)juce::ByteOrder::littleEndianInt(bytes + 4);

    // The text may end before the chunk does: a 108-byte chunk admits up to 100 bytes of text, and
    // whatever follows the stated length is ignored.
    if (textLength > chunkSize - 8)
        return nullptr;

    return xml::parseOutsideDocument(bytes + 8, (size_t)textLength);
}
} // namespace

std::unique_ptr<juce::XmlElement> readFxpChunk(const juce::String& path)
{
    return readChunk(path, 56);
}

std::unique_ptr<juce::XmlElement> readFxbChunk(const juce::String& path)
{
    return readChunk(path, 156);
}

std::unique_ptr<juce::XmlElement> readPresetDocument(const juce::String& path, int kind)
{
    if (!juce::File::isAbsolutePath(path) || !juce::File(path).existsAsFile())
        return nullptr;

    switch (kind)
    {
    case 0:
        return xml::parseOutsideFile(juce::File(path));
    case 1:
        return readFxpChunk(path);
    case 2:
        return readFxbChunk(path);
    default:
        return nullptr;
    }
}

std::unique_ptr<juce::XmlElement> readBankDocument(const juce::String& path, int kind)
{
    // "/lib/A.fxb/2" reads "/lib/A.fxb". The cut is unconditional, so "/lib/A.fxb" without a
    // number becomes the folder "/lib" and gives null.
    const auto slash = path.lastIndexOfChar('/');
    return readPresetDocument(slash < 0 ? path : path.substring(0, slash), kind);
}

} // namespace filesystem
