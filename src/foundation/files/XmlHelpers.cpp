#include "foundation/files/XmlHelpers.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <locale.h>
#include <vector>

namespace xml
{

namespace
{

// Gives six significant digits with a point, whatever locale the host has set: 0.1234567 becomes
// "0.123457" and 1234567 becomes "1.23457e+06". uselocale() changes the calling thread only, and
// the previous locale must be put back before returning, or later formatting on this thread would
// change. The "C" locale is made once and kept for the life of the process.
juce::String formatDouble(double value)
{
    static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    auto previous = uselocale(cLocale);
    char text[64];
    std::snprintf(text, sizeof(text), "%.6g", value);
    uselocale(previous);
    return text;
}

juce::String toText(bool value)
{
    return value ? "true" : "false";
}

// The text of the element's first child node, or null when there is none or it is empty.
const juce::XmlElement* contentOf(const juce::XmlElement* element)
{
    // Accepting null lets the child readers pass on the result of getChildByName() unchecked, so a
    // missing child and an empty one take the same way to the fallback.
    if (element == nullptr)
        return nullptr;

    auto* first = element->getFirstChildElement();
    if (first == nullptr || first->getText().isEmpty())
        return nullptr;

    return first;
}

// Skips leading white space, takes one optional sign, then reads digits up to the first other
// character, so "12abc" gives 12 and "-" gives 0. The result is clamped to low..high, where low
// must be negative and high not negative.
std::int64_t readInteger(const juce::String& text, std::int64_t low, std::int64_t high)
{
    auto p = text.getCharPointer();
    while (juce::CharacterFunctions::isWhitespace(*p))
        ++p;

    auto negative = false;
    if (*p == '+' || *p == '-')
        negative = p.getAndAdvance() == '-';

    // Saturates instead of wrapping: a stored count must not turn negative.
    constexpr auto saturated = static_cast<std::uint64_t>(INT64_MAX) + 1;
    // Unsigned, because the cap is 2^63, one above INT64_MAX: the exact magnitude of INT64_MIN
    // must fit as well.
    std::uint64_t magnitude = 0;
    for (; juce::CharacterFunctions::isDigit(*p); ++p)
    {
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        // The test comes before the multiplication, so nothing can overflow. With
        // 922337203685477580 so far, a digit 8 gives exactly 2^63, while a 9 fails the test and
        // gives the cap. Once at the cap, further digits keep it there.
        magnitude = magnitude > (saturated - digit) / 10 ? saturated : magnitude * 10 + digit;
    }

    // Negating low itself would overflow for INT64_MIN, hence low + 1. For INT_MIN the bound is
    // 2147483647, so a magnitude of 2147483648 or more returns low directly, and the cast below
    // sees only values that can be negated.
    if (negative)
        return magnitude > static_cast<std::uint64_t>(-(low + 1)) ? low
                                                                  : -static_cast<std::int64_t>(magnitude);

    // For an int reader, "3000000000" exceeds high and gives 2147483647.
    return magnitude > static_cast<std::uint64_t>(high) ? high : static_cast<std::int64_t>(magnitude);
}

// The comparison is exact, so "True" or " 1" gives the fallback.
bool readBool(const juce::String& text, bool fallback)
{
    if (text == "true" || text == "1")
        return true;
    if (text == "false" || text == "0")
        return false;
    return fallback;
}

} // namespace

void addChildText(juce::XmlElement& element, juce::StringRef tag, const juce::String& value)
{
    element.createNewChildElement(tag)->addTextElement(value);
}

// Needed for string literals: without this overload, a const char* would convert to bool in
// preference to juce::String, and the child would hold "true".
void addChildText(juce::XmlElement& element, juce::StringRef tag, const char* value)
{
    addChildText(element, tag, juce::String(value));
}

void addChildText(juce::XmlElement& element, juce::StringRef tag, int value)
{
    addChildText(element, tag, juce::String(value));
}

void addChildText(juce::XmlElement& element, juce::StringRef tag, std::int64_t value)
{
    addChildText(element, tag, juce::String(static_cast<juce::int64>(value)));
}

// The text keeps six significant digits, so a value with more comes back rounded: 0.12345678 is
// read as 0.123457.
void addChildText(juce::XmlElement& element, juce::StringRef tag, double value)
{
    addChildText(element, tag, formatDouble(value));
}

void addChildText(juce::XmlElement& element, juce::StringRef tag, bool value)
{
    addChildText(element, tag, toText(value));
}

// Adds a node and leaves existing ones alone. getText() reads only the first child, so a second
// call on the same element doesn't change what is read back.
void setText(juce::XmlElement& element, const juce::String& value)
{
    element.addTextElement(value);
}

// Keeps literals away from the bool overload, as in addChildText().
void setText(juce::XmlElement& element, const char* value)
{
    element.addTextElement(juce::String(value));
}

void setText(juce::XmlElement& element, int value)
{
    element.addTextElement(juce::String(value));
}

void setText(juce::XmlElement& element, double value)
{
    element.addTextElement(formatDouble(value));
}

void setText(juce::XmlElement& element, bool value)
{
    element.addTextElement(toText(value));
}

// True for an empty child too, for which the number and boolean readers still give their fallback.
bool hasChild(const juce::XmlElement& element, juce::StringRef tag)
{
    return element.getChildByName(tag) != nullptr;
}

// Doesn't go through contentOf(), so a stored empty string stays distinct from a missing child.
juce::String getChildText(const juce::XmlElement& element, juce::StringRef tag, const juce::String& fallback)
{
    auto* child = element.getChildByName(tag);
    if (child == nullptr)
        return fallback;

    return getText(*child);
}

// readInteger() clamps to the range of int before the cast, so a larger stored number can't wrap.
int getChildInt(const juce::XmlElement& element, juce::StringRef tag, int fallback)
{
    auto* content = contentOf(element.getChildByName(tag));
    return content == nullptr ? fallback
                              : static_cast<int>(readInteger(content->getText(), INT_MIN, INT_MAX));
}

std::int64_t getChildInt64(const juce::XmlElement& element, juce::StringRef tag, std::int64_t fallback)
{
    auto* content = contentOf(element.getChildByName(tag));
    return content == nullptr ? fallback : readInteger(content->getText(), INT64_MIN, INT64_MAX);
}

double getChildDouble(const juce::XmlElement& element, juce::StringRef tag, double fallback)
{
    auto* content = contentOf(element.getChildByName(tag));
    return content == nullptr ? fallback : content->getText().getDoubleValue();
}

// The fallback serves twice: for absent text here and for unrecognised text in readBool(). So
// "yes" gives the fallback, where the integer readers would give 0.
bool getChildBool(const juce::XmlElement& element, juce::StringRef tag, bool fallback)
{
    auto* content = contentOf(element.getChildByName(tag));
    return content == nullptr ? fallback : readBool(content->getText(), fallback);
}

juce::XmlElement* findChildWithAttribute(const juce::XmlElement& element, juce::StringRef tag,
                                         juce::StringRef attribute, juce::StringRef value)
{
    // An absent attribute reads as "", so without the hasAttribute() test a search for an empty
    // value would match children lacking the attribute. The child returned still belongs to the
    // element.
    for (auto* child : element.getChildWithTagNameIterator(tag))
        if (child->hasAttribute(attribute) && child->getStringAttribute(attribute) == value)
            return child;

    return nullptr;
}

juce::String getText(const juce::XmlElement& element)
{
    auto* first = element.getFirstChildElement();
    return first == nullptr ? juce::String() : first->getText();
}

// The type of the fallback selects the reader: 0 reads an int, 0.0 a double and false a boolean.
int getText(const juce::XmlElement& element, int fallback)
{
    auto* content = contentOf(&element);
    return content == nullptr ? fallback
                              : static_cast<int>(readInteger(content->getText(), INT_MIN, INT_MAX));
}

std::int64_t getText(const juce::XmlElement& element, std::int64_t fallback)
{
    auto* content = contentOf(&element);
    return content == nullptr ? fallback : readInteger(content->getText(), INT64_MIN, INT64_MAX);
}

double getText(const juce::XmlElement& element, double fallback)
{
    auto* content = contentOf(&element);
    return content == nullptr ? fallback : content->getText().getDoubleValue();
}

bool getText(const juce::XmlElement& element, bool fallback)
{
    auto* content = contentOf(&element);
    return content == nullptr ? fallback : readBool(content->getText(), fallback);
}

namespace
{
// The private-use characters a carriage return can stand in for while the
// XML library writes a document: it writes each of them as a numeric
// reference, which is then turned into the carriage return's.
constexpr juce::juce_wchar firstStandIn = 0xe000;
constexpr juce::juce_wchar lastStandIn = 0xf8ff;

// Stops at the first hit. Attributes aren't searched, since only text nodes are changed later.
bool textHoldsCarriageReturn(const juce::XmlElement& element)
{
    if (element.isTextElement())
        return element.getText().containsChar('\r');

    for (auto* child : element.getChildIterator())
        if (textHoldsCarriageReturn(*child))
            return true;

    return false;
}

void markStandInsUsed(const juce::String& text, std::vector<bool>& used)
{
    for (auto p = text.getCharPointer(); !p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        // The flag's index is the distance from the start of the range: 0xe005 sets flag 5.
        if (c >= firstStandIn && c <= lastStandIn)
            used[(size_t)(c - firstStandIn)] = true;
    }
}

void markStandInsUsed(const juce::XmlElement& element, std::vector<bool>& used)
{
    if (element.isTextElement())
    {
        markStandInsUsed(element.getText(), used);
        return;
    }

    markStandInsUsed(element.getTagName(), used);

    for (int i = 0; i < element.getNumAttributes(); ++i)
    {
        markStandInsUsed(element.getAttributeName(i), used);
        markStandInsUsed(element.getAttributeValue(i), used);
    }

    for (auto* child : element.getChildIterator())
        markStandInsUsed(*child, used);
}

// Changes the tree in place, so it must be given a copy.
void replaceCarriageReturns(juce::XmlElement& element, juce::juce_wchar standIn)
{
    if (element.isTextElement())
    {
        element.setText(element.getText().replaceCharacter('\r', standIn));
        return;
    }

    for (auto* child : element.getChildIterator())
        replaceCarriageReturns(*child, standIn);
}
} // namespace

void writeDocument(const juce::XmlElement& element, juce::OutputStream& out,
                   juce::XmlElement::TextFormat format)
{
    // The XML library writes a text node's carriage return raw, and every
    // reader takes a raw one for a line end. So, in the rare document whose
    // texts hold one, a copy has each replaced by a character found nowhere
    // in the document, whose reference then becomes "&#13;"; every other
    // document is written exactly as the library writes it.
    if (!textHoldsCarriageReturn(element))
    {
        element.writeTo(out, format);
        return;
    }

    // One flag for each of the 6400 characters from 0xe000 to 0xf8ff.
    std::vector<bool> used((size_t)(lastStandIn - firstStandIn + 1), false);
    markStandInsUsed(element, used);

    const auto free = std::find(used.begin(), used.end(), false);
    if (free == used.end())
    {
        element.writeTo(out, format);
        return;
    }

    const auto standIn = firstStandIn + (juce::juce_wchar)(free - used.begin());
    // A deep copy: the caller's element is const and keeps its carriage returns.
    juce::XmlElement copy(element);
    replaceCarriageReturns(copy, standIn);

    juce::MemoryOutputStream text;
    copy.writeTo(text, format);
    // If 0xe000 is free, the library writes it as "&#57344;", which becomes "&#13;" here. The
    // document is built in memory first because the replacement needs the finished text.
    out << text.toUTF8().replace("&#" + juce::String((int)standIn) + ";", "&#13;");
}

juce::String toDocumentText(const juce::XmlElement& element, juce::XmlElement::TextFormat format)
{
    juce::MemoryOutputStream text;
    writeDocument(element, text, format);
    return text.toUTF8();
}

} // namespace xml
