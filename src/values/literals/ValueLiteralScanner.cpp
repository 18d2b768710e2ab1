/*
 * Cuts a literal's text into tokens, one per call to next(), which skips blanks and picks a scan
 * method by the first character. The scan methods work on a local index and move position once the
 * token is complete; on failure they record a span of bytes that getFailedText() quotes. The end
 * of the text is a token of its own, not a failure. Tokens need no blank between them, so whether
 * two may stand side by side is left to the parser.
 */
#include "values/literals/ValueLiteralScanner.h"

#include "values/parsing/Utf8.h"

#include <cmath>
#include <cstdlib>
#include <limits>

namespace vm::detail
{
namespace
{

bool isBlank(char c) noexcept
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isDigit(char c) noexcept
{
    return c >= '0' && c <= '9';
}

int hexDigitValue(char c) noexcept
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isHexDigit(char c) noexcept
{
    return hexDigitValue(c) >= 0;
}

bool isContinuationByte(char c) noexcept
{
    return (static_cast<unsigned char>(c) & 0xc0) == 0x80;
}

// A failed token can be a whole unterminated string; the message quotes its start.
constexpr size_t maxFailedTextLength = 40;

} // namespace

ValueLiteralScanner::ValueLiteralScanner(const juce::String& text) : bytes(text.toStdString()) {}

bool ValueLiteralScanner::failAt(size_t start, size_t failingChar)
{
    auto end = failingChar;

    // The span takes in the offending character whole, as in 1.x for that input, but stops short
    // of a blank or the end. The minimum keeps a truncated UTF-8 sequence from reaching past the
    // text.
    if (!atEnd(end) && !isBlank(bytes[end]))
        end = std::min(bytes.size(), end + utf8SequenceLength(static_cast<unsigned char>(bytes[end])));

    return failSpan(start, end);
}

bool ValueLiteralScanner::failSpan(size_t start, size_t end)
{
    failedStart = start;
    failedEnd = end;
    position = end;
    return false;
}

juce::String ValueLiteralScanner::getFailedText() const
{
    auto end = failedEnd;
    auto cut = end - failedStart > maxFailedTextLength;

    if (cut)
    {
        end = failedStart + maxFailedTextLength;

        // A cut inside a multi-byte character moves back to its first byte, which is then left
        // out: with a span from 0, if byte 40 is the second of two, bytes 0 to 38 are kept.
        while (end > failedStart && isContinuationByte(bytes[end]))
            --end;
    }

    auto text = juce::String::fromUTF8(bytes.data() + failedStart, static_cast<int>(end - failedStart));
    return cut ? text + "..." : text;
}

bool ValueLiteralScanner::next(LiteralTokenValue& token)
{
    token = LiteralTokenValue();

    while (!atEnd(position) && isBlank(bytes[position]))
        ++position;

    if (atEnd(position))
    {
        token.code = ltEnd;
        return true;
    }

    auto c = bytes[position];
    auto punctuation = -1;

    switch (c)
    {
    case '[':
        punctuation = ltLBracket;
        break;
    case ']':
        punctuation = ltRBracket;
        break;
    case '(':
        punctuation = ltLParen;
        break;
    case ')':
        punctuation = ltRParen;
        break;
    case '{':
        punctuation = ltLBrace;
        break;
    case '}':
        punctuation = ltRBrace;
        break;
    case ',':
        punctuation = ltComma;
        break;
    case ':':
        punctuation = ltColon;
        break;
    default:
        break;
    }

    if (punctuation >= 0)
    {
        ++position;
        token.code = punctuation;
        return true;
    }

    if (c == '"' || c == '\'')
        return scanString(token);

    if (c == '+' || c == '-' || isDigit(c))
        return scanNumber(token);

    if (c == '$')
        return scanPlaceholder(token);

    if (c == 't' || c == 'f' || c == 'u' || c == 's')
        return scanKeyword(token);

    return failAt(position, position);
}

bool ValueLiteralScanner::scanNumber(LiteralTokenValue& token)
{
    auto start = position;
    auto p = position;
    auto negative = false;

    if (bytes[p] == '+' || bytes[p] == '-')
        negative = bytes[p++] == '-';

    if (!isDigit(at(p)))
        return failAt(start, p);

    // The x must be lower case; 0X1F gives the integer 0 and then fails at X on the next call.
    if (at(p) == '0' && at(p + 1) == 'x')
    {
        p += 2;

        if (!isHexDigit(at(p)))
            return failAt(start, p);

        std::uint64_t value = 0;
        auto overflow = false;

        for (; isHexDigit(at(p)); ++p)
        {
            // Above this bound one of the top four bits is set and the shift would push it out.
            // Sixteen significant digits fit and leading zeros do not count. The loop runs on
            // after an overflow so that the failed span covers the whole number.
            overflow = overflow || value > (std::numeric_limits<std::uint64_t>::max() >> 4);
            value = (value << 4) | static_cast<std::uint64_t>(hexDigitValue(at(p)));
        }

        // More than 64 bits cannot be stored; refusing beats wrapping to a wrong number.
        if (overflow)
            return failSpan(start, p);

        token.code = ltHexadecimal;
        // Unsigned subtraction is defined for the full range: -0x1 gives 64 one bits, read as -1.
        // A positive value above the signed maximum keeps its bits too, so 0xFFFFFFFFFFFFFFFF is
        // also -1.
        token.integer = static_cast<std::int64_t>(negative ? 0 - value : value);
        position = p;
        return true;
    }

    std::uint64_t magnitude = 0;
    constexpr auto maxMagnitude = std::numeric_limits<std::uint64_t>::max();

    for (; isDigit(at(p)); ++p)
    {
        auto digit = static_cast<std::uint64_t>(at(p) - '0');
        // Tested before multiplying, so nothing wraps; once at the maximum, the magnitude stays
        // there.
        magnitude = magnitude > (maxMagnitude - digit) / 10 ? maxMagnitude : magnitude * 10 + digit;
    }

    if (at(p) == '.')
    {
        ++p;

        if (!isDigit(at(p)))
            return failAt(start, p);

        while (isDigit(at(p)))
            ++p;

        // The number is read again from the text, sign included, so a saturated magnitude does not
        // matter here. strtod takes its decimal point from the locale, hence the C locale set by
        // parseValue.
        auto text = bytes.substr(start, p - start);
        auto value = std::strtod(text.c_str(), nullptr);

        // Only a number with more than 300 integer digits gets here.
        if (std::isinf(value))
            return failSpan(start, p);

        token.code = ltFloat;
        token.number = value;
        position = p;
        return true;
    }

    // Only magnitudes up to the signed maximum are negated, which cannot overflow. For
    // 9223372036854775808 with a minus sign, the saturated result is the exact value.
    constexpr auto maxInt = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());

    // Beyond the 64-bit range a decimal integer saturates at the nearest limit.
    if (negative)
        token.integer = magnitude > maxInt ? std::numeric_limits<std::int64_t>::min()
                                           : -static_cast<std::int64_t>(magnitude);
    else
        token.integer = static_cast<std::int64_t>(std::min(magnitude, maxInt));

    token.code = ltInteger;
    position = p;
    return true;
}

bool ValueLiteralScanner::scanPlaceholder(LiteralTokenValue& token)
{
    auto start = position;
    auto p = position + 1;

    if (!isDigit(at(p)))
        return failAt(start, p);

    std::int64_t index = 0;
    constexpr std::int64_t maxIndex = std::numeric_limits<std::int32_t>::max();

    // Capping at each digit keeps the product far inside 64 bits; $99999999999 becomes index
    // 2147483647.
    for (; isDigit(at(p)); ++p)
        index = std::min(maxIndex, index * 10 + (at(p) - '0'));

    token.code = ltPlaceholder;
    token.index = static_cast<std::int32_t>(index);
    position = p;
    return true;
}

bool ValueLiteralScanner::scanKeyword(LiteralTokenValue& token)
{
    struct Keyword
    {
        const char* text;
        int code;
        bool value;
    };

    static constexpr Keyword keywords[] = {
        {"true", ltBoolean, true},
        {"false", ltBoolean, false},
        {"undefined", ltUndefined, false},
        {"signal", ltSignal, false},
    };

    for (auto& k : keywords)
    {
        // The keywords differ in their first letters, so the first match settles which word is
        // expected; trap then fails at its third letter and is quoted as tra.
        if (k.text[0] != bytes[position])
            continue;

        auto p = position;

        for (auto* letter = k.text; *letter != '\0'; ++letter, ++p)
            if (at(p) != *letter)
                return failAt(position, p);

        token.code = k.code;
        token.boolean = k.value;
        position = p;
        return true;
    }

    return failAt(position, position);
}

bool ValueLiteralScanner::scanString(LiteralTokenValue& token)
{
    auto start = position;
    auto quote = bytes[position];
    auto p = position + 1;
    std::string text;

    for (;;)
    {
        if (atEnd(p))
            return failSpan(start, p);

        auto c = bytes[p];

        if (c == quote)
        {
            ++p;
            break;
        }

        if (c != '\\')
        {
            text += c;
            ++p;
            continue;
        }

        // A line break may stand in a string as it is, but not after a backslash. The failed span
        // ends before the break.
        if (atEnd(p + 1) || bytes[p + 1] == '\n' || bytes[p + 1] == '\r')
            return failSpan(start, p + 1);

        auto escaped = bytes[p + 1];

        if (escaped == 'n')
        {
            text += '\n';
            p += 2;
        }
        else if (escaped == '0')
        {
            text += '\0';
            p += 2;
        }
        else if (escaped == 'x')
        {
            // With the closing quote right after it, \x yields a plain x, and the next round meets
            // the quote and ends the string. Otherwise two hex digits make one byte: \x41 is 4 *
            // 16 + 1 = 65.
            if (at(p + 2) == quote)
            {
                text += 'x';
                p += 2;
            }
            else if (isHexDigit(at(p + 2)) && isHexDigit(at(p + 3)))
            {
                text += static_cast<char>(hexDigitValue(at(p + 2)) * 16 + hexDigitValue(at(p + 3)));
                p += 4;
            }
            else
            {
                return failAt(start, isHexDigit(at(p + 2)) ? p + 3 : p + 2);
            }
        }
        else
        {
            // Other escaped bytes stand for themselves, quotes and the backslash included. Of a
            // multi-byte character this copies the first byte, and the following rounds copy the
            // rest.
            text += escaped;
            p += 2;
        }
    }

    // A value's length is a signed 32-bit count.
    if (text.size() > static_cast<size_t>(std::numeric_limits<std::int32_t>::max()))
        return failSpan(start, p);

    token.code = ltString;
    token.bytes = std::move(text);
    position = p;
    return true;
}

} // namespace vm::detail
