#include "patterns/PatternDocument.h"

namespace patternDocument
{

namespace
{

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

/** Walks the tags once, counting depth; false for foreign markup or nesting beyond the limit. */
bool markupIsPlain(const char* text, size_t length)
{
    int depth = 0;

    for (size_t i = 0; i < length; ++i)
    {
        if (text[i] != '<')
            continue;

        const auto next = i + 1 < length ? text[i + 1] : '\0';

        if (next == '!')
            return false;

        if (next == '?')
        {
            // Only the declaration, once, at the very start.
            if (i != 0 || length < 5 || std::memcmp(text, "<?xml", 5) != 0)
                return false;

            const auto* close = std::strstr(text, "?>");
            if (close == nullptr)
                return false;

            i = (size_t)(close - text) + 1;
            continue;
        }

        if (next == '/')
        {
            --depth;
            continue;
        }

        if (++depth > maxNesting)
            return false;

        // Find the end of the tag, skipping quoted attribute values.
        char quote = 0;
        size_t j = i + 1;

        for (; j < length; ++j)
        {
            const auto c = text[j];

            if (quote != 0)
            {
                if (c == quote)
                    quote = 0;
            }
            else if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                break;
        }

        if (j >= length)
            return false;

        if (text[j - 1] == '/')
            --depth;

        i = j;
    }

    return true;
}

} // namespace

bool decodeBase64(const juce::String& text, juce::MemoryBlock& output)
{
    const auto length = text.length();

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
    const auto* data = static_cast<const char*>(utf8.getData());
    const auto size = utf8.getSize();

    if (size == 0 || std::memchr(data, 0, size) != nullptr)
        return nullptr;

    // The checks below need a terminated copy.
    juce::HeapBlock<char> text(size + 1);
    std::memcpy(text.get(), data, size);
    text[size] = 0;

    if (!juce::CharPointer_UTF8::isValidString(text.get(), (int)size) || !markupIsPlain(text.get(), size))
        return nullptr;

    return juce::parseXML(juce::String::fromUTF8(text.get(), (int)size));
}

} // namespace patternDocument
