/*
 * Turns untrusted text into bytes and bytes into an XML element, in two steps that share no state:
 * the block filled by the decoder is what the parser step takes. Both refuse bad input outright
 * instead of repairing it, so a caller has to test each result before going on.
 */
#include "patterns/PatternDocument.h"

#include "foundation/files/OutsideXml.h"

namespace patternDocument
{

namespace
{

// Maps a character to its six bits, or -1 outside the alphabet. "=" and white space also give -1;
// the caller deals with "=" before it asks.
int base64Value(juce::juce_wchar c) noexcept
{
    if (c >= 'A' && c <= 'Z')
        return (int)(c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int)(c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return (int)(c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

} // namespace

bool decodeBase64(const juce::String& text, juce::MemoryBlock& output)
{
    const auto length = text.length();

    // Empty text passes: no group is read and the result is true with an empty block, which
    // parseGuarded then refuses.
    if (length % 4 != 0)
        return false;

    output.setSize(0);
    output.ensureSize((size_t)length / 4 * 3);

    juce::MemoryOutputStream out(output, false);
    auto chars = text.getCharPointer();

    for (int group = 0; group < length / 4; ++group)
    {
        int values[4];
        int padding = 0;

        for (int k = 0; k < 4; ++k)
        {
            const auto c = chars.getAndAdvance();

            if (c == '=')
            {
                // "=" only in the last group, third or fourth place, and nothing but "=" after it.
                if (k < 2 || group != length / 4 - 1)
                    return false;
                ++padding;
                values[k] = 0;
                continue;
            }

            if (padding > 0)
                return false;

            values[k] = base64Value(c);
            if (values[k] < 0)
                return false;
        }

        // Four six-bit values make 24 bits, written from the top byte down. "TWE=" gives 19, 22, 4
        // and 0, so the bytes are 77 and 97 ("Ma"); the one padding mark holds back the third.
        const auto bits = (values[0] << 18) | (values[1] << 12) | (values[2] << 6) | values[3];
        out.writeByte((char)((bits >> 16) & 0xff));
        if (padding < 2)
            out.writeByte((char)((bits >> 8) & 0xff));
        if (padding < 1)
            out.writeByte((char)(bits & 0xff));
    }

    out.flush();
    output.setSize(out.getDataSize());
    return true;
}

std::unique_ptr<juce::XmlElement> parseGuarded(const juce::MemoryBlock& utf8)
{
    // A zero byte would end the text early and let a truncated state through.
    if (utf8.getSize() == 0 || std::memchr(utf8.getData(), 0, utf8.getSize()) != nullptr)
        return nullptr;

    return xml::parseOutsideDocument(utf8.getData(), utf8.getSize());
}

} // namespace patternDocument
