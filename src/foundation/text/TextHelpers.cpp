/*
 * Turns numbers into text and back, with a ScopedCLocale alive around the C library calls so that
 * the decimal sign is "." for every user. formatFixed serves the functions that return a
 * juce::String, while formatInto fills the caller's buffer for formatDouble and formatInt64.
 * parseInt reads its digits by hand and needs no locale.
 */
#include "foundation/text/TextHelpers.h"

#include "foundation/text/ScopedCLocale.h"

#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{

juce::String formatFixed(double value, int decimals)
{
    text::ScopedCLocale scope;
    char small[128];
    auto length = std::snprintf(small, sizeof(small), "%.*f", decimals, value);

    if (length < 0)
        return {};

    // snprintf returns the length without the terminator, so a length equal to the buffer size
    // means the text was cut. 1e200 with 2 decimals needs 204 characters and takes the second
    // pass.
    if (length < static_cast<int>(sizeof(small)))
        return juce::String(small, static_cast<size_t>(length));

    juce::HeapBlock<char> large(static_cast<size_t>(length) + 1);
    std::snprintf(large.get(), static_cast<size_t>(length) + 1, "%.*f", decimals, value);
    return juce::String(large.get(), static_cast<size_t>(length));
}

int formatInto(char* buffer, int size, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    text::ScopedCLocale scope;
    char ignored[1];
    // A size of 0 or less only measures. A negative one cast to size_t would become huge and lift
    // the limit on writing.
    auto length = size > 0 ? std::vsnprintf(buffer, static_cast<size_t>(size), format, args)
                           : std::vsnprintf(ignored, 0, format, args);
    va_end(args);
    return length;
}

juce::String joinCapitalisedWords(const juce::String& text, const char* separator)
{
    juce::StringArray words;
    words.addTokens(text, " \t\r\n", "\"");

    for (auto& word : words)
        if (word.isNotEmpty())
            word = word.substring(0, 1).toUpperCase() + word.substring(1);

    return words.joinIntoString(separator);
}

// Zeros go first, since only then does the decimal sign stand at the end: "2.00000" becomes "2.",
// then "2". With trimZeros set, callers must pass text with a decimal sign, or "100" would become
// "1".
juce::String trimTrailing(juce::String text, bool trimZeros)
{
    if (trimZeros)
        text = text.trimCharactersAtEnd("0");

    if (text.endsWithChar(','))
        text = text.dropLastCharacters(1);

    if (text.endsWithChar('.'))
        text = text.dropLastCharacters(1);

    return text;
}

} // namespace

namespace text
{

int formatDouble(double value, char* buffer, int size)
{
    return formatInto(buffer, size, "%.14g", value);
}

int formatInt64(std::int64_t value, char* buffer, int size)
{
    return formatInto(buffer, size, "%lld", static_cast<long long>(value));
}

bool equalsIgnoreCase(juce::StringRef a, juce::StringRef b)
{
    const char* x = a.text;
    const char* y = b.text;

    for (;; ++x, ++y)
    {
        auto cx = static_cast<unsigned char>(*x);
        auto cy = static_cast<unsigned char>(*y);

        if (cx >= 'A' && cx <= 'Z')
            cx = static_cast<unsigned char>(cx + ('a' - 'A'));
        if (cy >= 'A' && cy <= 'Z')
            cy = static_cast<unsigned char>(cy + ('a' - 'A'));

        // This test must precede the end test: a shorter string stops here, its terminator against
        // a letter, so neither pointer runs past its end.
        if (cx != cy)
            return false;
        if (cx == 0)
            return true;
    }
}

std::optional<int> indexOf(juce::StringRef text, const char* const* table, int count)
{
    for (int i = 0; i < count; ++i)
        if (table[i] != nullptr && std::strcmp(table[i], text.text) == 0)
            return i;

    return {};
}

std::optional<int> parseInt(juce::StringRef text)
{
    const char* p = text.text;

    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;

    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';

    if (*p < '0' || *p > '9')
        return {};

    long long value = 0;
    // Digits past the limit are consumed but no longer added, which keeps value far from
    // overflowing. "99999999999" stops growing at 9999999999 and is then limited to INT_MAX.
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= static_cast<long long>(INT_MAX) + 1)
            value = value * 10 + (*p - '0');

    value = negative ? -value : value;
    return static_cast<int>(juce::jlimit<long long>(INT_MIN, INT_MAX, value));
}

std::optional<double> parseDouble(juce::StringRef text)
{
    const char* start = text.text;
    char* end = nullptr;
    ScopedCLocale numbers;
    auto value = std::strtod(start, &end);

    // strtod returns 0 for unreadable text too; only an end pointer that has not moved tells "abc"
    // from "0".
    if (end == start)
        return {};

    return value;
}

juce::String toCamelCase(const juce::String& text)
{
    return joinCapitalisedWords(text, "");
}

juce::String toTitleCase(const juce::String& text)
{
    return joinCapitalisedWords(text, " ");
}

} // namespace text

juce::String formatNumber(float value, int decimals)
{
    decimals = juce::jmax(0, decimals);

    // Halves are settled before printing, because printf can round an exact half to even. -1.25
    // with 1 decimal becomes -12.5, then -13, then "-1.3".
    auto r = std::pow(10.0f, static_cast<float>(decimals));
    auto v = value * r;
    v = v >= 0.0f ? std::floor(v + 0.5f) : std::ceil(v - 0.5f);
    v = v / r;

    if (v == 0.0f)
        v = 0.0f; // drops the sign of -0

    return formatFixed(static_cast<double>(v), decimals);
}

juce::String formatNumberTrimmed(float value)
{
    return trimTrailing(formatNumber(value, 5), true);
}

juce::String formatDecimalTrimmed(double value, int decimals)
{
    // printf takes a negative precision as none given and would write six decimals, hence the
    // limit at 0.
    auto fixed = formatFixed(value, juce::jmax(0, decimals));
    auto hasPoint = fixed.containsChar('.') || fixed.containsChar(',');
    return hasPoint ? trimTrailing(fixed, true) : fixed;
}
