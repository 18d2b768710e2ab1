#include "foundation/files/OutsideXml.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace xml
{
namespace
{
bool isContinuation(unsigned char c) noexcept
{
    return (c & 0xc0) == 0x80;
}

bool isAllowedControl(unsigned char c) noexcept
{
    return c == '\t' || c == '\n' || c == '\r';
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool isValidText(const unsigned char* p, const unsigned char* end) noexcept
{
    while (p < end)
    {
        const auto c = *p;

        if (c < 0x80)
        {
            if (c < 0x20 && !isAllowedControl(c))
                return false;

            ++p;
            continue;
        }

        int following = 0;
        unsigned char low = 0x80, high = 0xbf;

        if (c >= 0xc2 && c <= 0xdf)
            following = 1;
        else if (c == 0xe0)
            following = 2, low = 0xa0;
        else if (c == 0xed)
            following = 2, high = 0x9f;
        else if (c >= 0xe1 && c <= 0xef)
            following = 2;
        else if (c == 0xf0)
            following = 3, low = 0x90;
        else if (c == 0xf4)
            following = 3, high = 0x8f;
        else if (c >= 0xf1 && c <= 0xf3)
            following = 3;
        else
            return false;

        if (end - p <= following || p[1] < low || p[1] > high)
            return false;

        for (int i = 2; i <= following; ++i)
            if (!isContinuation(p[i]))
                return false;

        p += following + 1;
    }

    return true;
}

bool isNameStart(unsigned char c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
}

bool isNameChar(unsigned char c) noexcept
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

bool isSpace(unsigned char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

int digitValue(unsigned char c, int base) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (base == 16 && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (base == 16 && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

/** One pass over the text with an explicit stack of open element names: no
    recursion, each byte looked at a bounded number of times.
*/
class Checker
{
public:
    Checker(const unsigned char* begin, const unsigned char* end) : p(begin), end(end) {}

    bool run()
    {
        skipSpace();

        if (startsWith("<?xml") && p + 5 < end && (isSpace(p[5]) || p[5] == '?'))
            if (!declaration())
                return false;

        bool seenRoot = false;

        for (;;)
        {
            if (open.empty())
            {
                skipSpace();

                if (p == end)
                    return seenRoot;

                if (startsWith("<!--"))
                {
                    if (!comment())
                        return false;
                    continue;
                }

                if (seenRoot || !startTag())
                    return false;

                seenRoot = true;
                continue;
            }

            if (p == end)
                return false;

            if (*p == '<')
            {
                const bool ok = startsWith("</") ? endTag() : startsWith("<!--") ? comment() : startTag();

                if (!ok)
                    return false;
            }
            else if (*p == '&')
            {
                if (!reference() || !holdsText())
                    return false;
            }
            else
            {
                if (!isSpace(*p) && !holdsText())
                    return false;
                ++p;
            }
        }
    }

private:
    bool startsWith(std::string_view text) const noexcept
    {
        return (size_t)(end - p) >= text.size() && std::memcmp(p, text.data(), text.size()) == 0;
    }

    bool skipSpace() noexcept
    {
        const auto start = p;
        while (p < end && isSpace(*p))
            ++p;
        return p != start;
    }

    bool name(std::string_view* result = nullptr) noexcept
    {
        if (p == end || !isNameStart(*p))
            return false;

        const auto start = p;
        while (p < end && isNameChar(*p))
            ++p;

        if (result != nullptr)
            *result = std::string_view(reinterpret_cast<const char*>(start), (size_t)(p - start));
        return true;
    }

    // The attribute-like pairs of `<?xml version="1.0" encoding="UTF-8"?>`.
    bool declaration()
    {
        p += 5;

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith("?>"))
            {
                p += 2;
                return true;
            }

            if (!spaced || !name() || !equalsSign() || !quotedValue(false))
                return false;
        }
    }

    bool equalsSign() noexcept
    {
        skipSpace();
        if (p == end || *p != '=')
            return false;
        ++p;
        skipSpace();
        return true;
    }

    bool quotedValue(bool allowReferences)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;

        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                if (!allowReferences || !reference())
                    return false;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        ++p;
        return true;
    }

    // An element holds text or elements, never both: the program writes no
    // mixed content, and JUCE's single-line writer fails on some of it.
    bool holdsText() noexcept
    {
        open.back().text = true;
        return !open.back().elements;
    }

    bool startTag()
    {
        if (!open.empty())
        {
            open.back().elements = true;
            if (open.back().text)
                return false;
        }

        ++p;

        std::string_view tag;
        if (!name(&tag))
            return false;

        if (open.size() >= (size_t)maxDepth)
            return false;

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith("/>"))
            {
                p += 2;
                return true;
            }

            if (startsWith(">"))
            {
                ++p;
                open.push_back({tag});
                return true;
            }

            if (!spaced || !name() || !equalsSign() || !quotedValue(true))
                return false;
        }
    }

    bool endTag()
    {
        p += 2;

        std::string_view tag;
        if (!name(&tag) || tag != open.back().name)
            return false;

        skipSpace();

        if (p == end || *p != '>')
            return false;

        ++p;
        open.pop_back();
        return true;
    }

    // JUCE looks for the end of a comment with a plain search, and the
    // program writes none; a '<' or "--" inside one is refused.
    bool comment() noexcept
    {
        p += 4;

        for (; p < end; ++p)
        {
            if (*p == '<')
                return false;

            if (startsWith("--"))
            {
                if (!startsWith("-->"))
                    return false;

                p += 3;
                return true;
            }
        }

        return false;
    }

    bool reference() noexcept
    {
        ++p;

        for (const std::string_view entity : {"amp;", "lt;", "gt;", "quot;", "apos;"})
            if (startsWith(entity))
            {
                p += entity.size();
                return true;
            }

        if (p == end || *p != '#')
            return false;

        ++p;
        int base = 10;

        if (p < end && *p == 'x')
        {
            base = 16;
            ++p;
        }

        long value = 0;
        int digits = 0;

        for (; p < end && *p != ';'; ++p, ++digits)
        {
            const auto digit = digitValue(*p, base);

            if (digit < 0 || digits >= 8)
                return false;

            value = value * base + digit;
        }

        if (p == end || digits == 0 || value == 0 || value > 0x10ffff || (value >= 0xd800 && value <= 0xdfff))
            return false;

        ++p;
        return true;
    }

    const unsigned char* p;
    const unsigned char* const end;
    struct OpenElement
    {
        std::string_view name;
        bool text = false, elements = false;
    };

    std::vector<OpenElement> open;
};

struct Span
{
    const unsigned char* begin = nullptr;
    const unsigned char* end = nullptr;
};

// The text JUCE would see: up to the first zero byte, without a leading
// byte order mark.
Span textOf(const void* data, size_t size) noexcept
{
    if (data == nullptr)
        return {};

    auto* begin = static_cast<const unsigned char*>(data);
    auto* zero = static_cast<const unsigned char*>(std::memchr(begin, 0, size));
    auto* end = zero != nullptr ? zero : begin + size;

    if (end - begin >= 3 && begin[0] == 0xef && begin[1] == 0xbb && begin[2] == 0xbf)
        begin += 3;

    return {begin, end};
}

bool isAcceptable(Span text)
{
    return text.begin != nullptr && isValidText(text.begin, text.end) && Checker(text.begin, text.end).run();
}
} // namespace

bool isAcceptableDocument(const void* data, size_t size) noexcept
{
    try
    {
        return isAcceptable(textOf(data, size));
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
}

std::unique_ptr<juce::XmlElement> parseOutsideDocument(const void* data, size_t size, Extent extent)
{
    const auto text = textOf(data, size);

    if (!isAcceptable(text) || text.end - text.begin > std::numeric_limits<int>::max())
        return nullptr;

    juce::XmlDocument document(
        juce::String::fromUTF8(reinterpret_cast<const char*>(text.begin), (int)(text.end - text.begin)));
    return document.getDocumentElement(extent == Extent::outerElementOnly);
}

std::unique_ptr<juce::XmlElement> parseOutsideDocument(const juce::String& text, Extent extent)
{
    return parseOutsideDocument(text.toRawUTF8(), text.getNumBytesAsUTF8(), extent);
}

std::unique_ptr<juce::XmlElement> parseOutsideFile(const juce::File& file, Extent extent)
{
    juce::MemoryBlock bytes;

    if (!file.existsAsFile() || !file.loadFileAsData(bytes))
        return nullptr;

    return parseOutsideDocument(bytes.getData(), bytes.getSize(), extent);
}

} // namespace xml
