#include "foundation/files/OutsideXml.h"

#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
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

void appendUtf8(std::string& out, char32_t c)
{
    if (c < 0x80)
    {
        out += (char)c;
    }
    else if (c < 0x800)
    {
        out += (char)(0xc0 | (c >> 6));
        out += (char)(0x80 | (c & 0x3f));
    }
    else if (c < 0x10000)
    {
        out += (char)(0xe0 | (c >> 12));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
    else
    {
        out += (char)(0xf0 | (c >> 18));
        out += (char)(0x80 | ((c >> 12) & 0x3f));
        out += (char)(0x80 | ((c >> 6) & 0x3f));
        out += (char)(0x80 | (c & 0x3f));
    }
}

// The character that starts at `p` in text already found to be UTF-8.
char32_t nextCharacter(const unsigned char*& p) noexcept
{
    const auto lead = *p++;

    if (lead < 0x80)
        return lead;

    const int following = lead >= 0xf0 ? 3 : lead >= 0xe0 ? 2 : 1;
    char32_t c = lead & (0x3f >> following);

    for (int i = 0; i < following; ++i)
        c = (c << 6) | (*p++ & 0x3f);

    return c;
}

// JUCE's parser drops a text element that holds only white space by this
// test (the C library's, so it depends on the locale): the same call keeps
// the same text elements.
bool isWhiteCharacter(char32_t c) noexcept
{
    return juce::CharacterFunctions::isWhitespace((juce::juce_wchar)c);
}

juce::String toString(const std::string& utf8)
{
    return juce::String::fromUTF8(utf8.data(), (int)utf8.size());
}

// juce::XmlElement adds an attribute only through setAttribute, which first
// searches those already there (quadratic in their number) and overwrites one
// of the same name, where JUCE's own parser appends to the element's list, so
// that a repeated name stays as a second attribute. An explicit instantiation
// may name a private member (access is not checked there): this one hands
// the builder the list the parser appends to.
struct AttributeListKey
{
};

auto attributeListMember(AttributeListKey) noexcept;

template <auto member>
struct AttributeListAccess
{
    friend auto attributeListMember(AttributeListKey) noexcept { return member; }
};

template struct AttributeListAccess<&juce::XmlElement::attributes>;

using AttributeList =
    std::remove_reference_t<decltype(std::declval<juce::XmlElement&>().*attributeListMember({}))>;
using AttributeNode = std::remove_pointer_t<decltype(std::declval<AttributeList&>().get())>;

/** Builds the tree of a document as the check walks it, the one JUCE's
    parser gives for the same text, without that parser: it recurses once
    per level, and it appends to a string each run between two references,
    measuring the whole string each time, so that a value dense with
    references costs the square of its length.

    Only what the check admits reaches it: every element holds either text or
    elements, so the text collected since the last tag is the whole content
    of the innermost element. Each value is gathered as UTF-8 and converted
    once; the children of each open element wait in one list until it closes,
    since juce::XmlElement appends a child only after walking to the end of
    its children.
*/
class TreeBuilder
{
public:
    explicit TreeBuilder(Extent extent) : extent(extent) {}

    void startElement(std::string_view tag)
    {
        element = std::make_unique<juce::XmlElement>(juce::CharPointer_UTF8(tag.data()),
                                                     juce::CharPointer_UTF8(tag.data() + tag.size()));
        lastAttribute = &(element.get()->*attributeListMember({}));
        clearText();
    }

    void attribute(std::string_view name, const std::string& value)
    {
        auto node = std::make_unique<AttributeNode>(juce::CharPointer_UTF8(name.data()),
                                                    juce::CharPointer_UTF8(name.data() + name.size()));
        node->value = toString(value);

        // The element's list owns its attributes from here on.
        *lastAttribute = node.get();
        lastAttribute = &node.release()->nextListItem;
    }

    void endStartTag(bool closed)
    {
        if (closed || (open.empty() && extent == Extent::outerElementOnly))
            finish(std::move(element));
        else
            open.push_back({std::move(element), children.size()});
    }

    // A run of text without markup: as the parser reads it, with each line
    // break (CR LF, or CR alone) as a line feed.
    void text(const unsigned char* begin, const unsigned char* end)
    {
        for (auto p = begin; p < end;)
        {
            auto* cr = static_cast<const unsigned char*>(std::memchr(p, '\r', (size_t)(end - p)));
            auto* runEnd = cr != nullptr ? cr : end;
            content.append(reinterpret_cast<const char*>(p), (size_t)(runEnd - p));
            p = runEnd;

            if (p < end)
            {
                if (p + 1 == end || p[1] != '\n')
                    content += '\n';
                ++p;
            }
        }

        for (auto p = begin; !contentIsUsed && p < end;)
            contentIsUsed = !isWhiteCharacter(nextCharacter(p));
    }

    void character(char32_t c)
    {
        appendUtf8(content, c);
        contentIsUsed = contentIsUsed || !isWhiteCharacter(c);
    }

    void endElement()
    {
        auto& closing = open.back();

        for (auto i = children.size(); i > closing.firstChild; --i)
            closing.element->prependChildElement(children[i - 1].release());

        children.resize(closing.firstChild);

        if (contentIsUsed)
            closing.element->addChildElement(juce::XmlElement::createTextElement(toString(content)));

        clearText();
        auto finished = std::move(closing.element);
        open.pop_back();
        finish(std::move(finished));
    }

    bool isComplete() const noexcept { return root != nullptr; }

    std::unique_ptr<juce::XmlElement> takeRoot() { return std::move(root); }

private:
    void finish(std::unique_ptr<juce::XmlElement> finished)
    {
        if (open.empty())
            root = std::move(finished);
        else
            children.push_back(std::move(finished));
    }

    void clearText() noexcept
    {
        content.clear();
        contentIsUsed = false;
    }

    struct OpenElement
    {
        std::unique_ptr<juce::XmlElement> element;
        size_t firstChild;
    };

    const Extent extent;
    std::unique_ptr<juce::XmlElement> element;
    AttributeList* lastAttribute = nullptr;
    std::vector<OpenElement> open;
    std::vector<std::unique_ptr<juce::XmlElement>> children;
    std::string content;
    bool contentIsUsed = false;
    std::unique_ptr<juce::XmlElement> root;
};

/** One pass over the text with an explicit stack of open element names: no
    recursion, each byte looked at a bounded number of times. Given a
    builder, it hands it the document as it goes.
*/
class Checker
{
public:
    Checker(const unsigned char* begin, const unsigned char* end, TreeBuilder* builder = nullptr)
        : p(begin), end(end), build(builder)
    {
    }

    bool run()
    {
        skipSpace();

        if (startsWith("<?xml") && p + 5 < end && (isSpace(p[5]) || p[5] == '?'))
        {
            const auto start = p;

            if (!declaration())
                return false;

            // JUCE's parser ends the declaration at the first "?>", even
            // one inside a quoted value, and then finds no element.
            if (build != nullptr && !endsAtFirstQuestionMark(start + 2, p))
                build = nullptr;
        }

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

                if (seenRoot || *p != '<' || !startTag())
                    return false;

                seenRoot = true;
                stopBuildingWhenComplete();
                continue;
            }

            if (p == end)
                return false;

            if (*p == '<')
            {
                const bool ok = startsWith("</") ? endTag() : startsWith("<!--") ? comment() : startTag();

                if (!ok)
                    return false;

                stopBuildingWhenComplete();
            }
            else if (*p == '&')
            {
                char32_t c = 0;

                if (!reference(c) || !holdsText())
                    return false;

                if (build != nullptr)
                    build->character(c);
            }
            else
            {
                const auto start = p;
                bool spaceOnly = true;

                for (; p < end && *p != '<' && *p != '&'; ++p)
                    spaceOnly = spaceOnly && isSpace(*p);

                if (!spaceOnly && !holdsText())
                    return false;

                if (build != nullptr)
                    build->text(start, p);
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

    static bool endsAtFirstQuestionMark(const unsigned char* from,
                                        const unsigned char* declarationEnd) noexcept
    {
        const std::string_view text(reinterpret_cast<const char*>(from), (size_t)(declarationEnd - from));
        return text.find("?>") == text.size() - 2;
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

    // The value's characters go to `decoded` when it is given.
    bool quotedValue(bool allowReferences, std::string* decoded = nullptr)
    {
        if (p == end || (*p != '"' && *p != '\''))
            return false;

        const auto quote = *p++;
        auto run = p;

        while (p < end && *p != quote)
        {
            if (*p == '<')
                return false;

            if (*p == '&')
            {
                if (decoded != nullptr)
                    decoded->append(reinterpret_cast<const char*>(run), (size_t)(p - run));

                char32_t c = 0;

                if (!allowReferences || !reference(c))
                    return false;

                if (decoded != nullptr)
                    appendUtf8(*decoded, c);

                run = p;
            }
            else
            {
                ++p;
            }
        }

        if (p == end)
            return false;

        if (decoded != nullptr)
            decoded->append(reinterpret_cast<const char*>(run), (size_t)(p - run));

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

        if (build != nullptr)
            build->startElement(tag);

        for (;;)
        {
            const bool spaced = skipSpace();

            if (startsWith("/>"))
            {
                p += 2;
                if (build != nullptr)
                    build->endStartTag(true);
                return true;
            }

            if (startsWith(">"))
            {
                ++p;
                open.push_back({tag});
                if (build != nullptr)
                    build->endStartTag(false);
                return true;
            }

            std::string_view attribute;

            if (!spaced || !name(&attribute) || !equalsSign())
                return false;

            value.clear();

            if (!quotedValue(true, build != nullptr ? &value : nullptr))
                return false;

            if (build != nullptr)
                build->attribute(attribute, value);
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

        if (build != nullptr)
            build->endElement();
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

    bool reference(char32_t& character) noexcept
    {
        ++p;

        static constexpr std::pair<std::string_view, char32_t> entities[] = {
            {"amp;", '&'}, {"lt;", '<'}, {"gt;", '>'}, {"quot;", '"'}, {"apos;", '\''}};

        for (const auto& [entity, c] : entities)
            if (startsWith(entity))
            {
                p += entity.size();
                character = c;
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
        character = (char32_t)value;
        return true;
    }

    // Once the builder holds the document element (the whole of it, or its
    // tag and attributes alone), the rest of the text is only checked.
    void stopBuildingWhenComplete() noexcept
    {
        if (build != nullptr && build->isComplete())
            build = nullptr;
    }

    const unsigned char* p;
    const unsigned char* const end;
    TreeBuilder* build;
    std::string value;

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

bool isAcceptable(Span text, TreeBuilder* builder = nullptr)
{
    return text.begin != nullptr && isValidText(text.begin, text.end) &&
           Checker(text.begin, text.end, builder).run();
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

    if (text.end - text.begin > std::numeric_limits<int>::max())
        return nullptr;

    TreeBuilder builder(extent);

    if (!isAcceptable(text, &builder))
        return nullptr;

    return builder.takeRoot();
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
