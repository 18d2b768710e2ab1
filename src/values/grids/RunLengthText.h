#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/**
    The compact text that rows, grids and arrays save their values as: runs of
    equal values joined by ",", a run of one written as the value alone and a
    longer one as "length:value" (16 zeros give "16:0"; 0, 0, 0, 1, 2, 2 give
    "3:0,1,2:2").

    Numbers are written in general notation under the "C" convention whatever
    the process locale: with six significant digits ("0.5", "1e-07",
    "1.5e+06", "100000") when they read back to the same double, else with the
    fewest more digits that do ("123456.7", "0.3333333333333333"). Stateless;
    message thread (the results allocate).
*/
namespace runlength
{

/** General notation, no trailing zeros, six significant digits or as many more as reading back exactly needs:
 * 100 gives "100", 0.1234567 gives "0.1234567". */
juce::String formatValue(double value);

/** The same into a caller's buffer of at least 32 bytes, terminated; returns the length. No allocation. */
int formatValue(double value, char* buffer, int size) noexcept;

/** Two values continue one run only when exactly equal; a NaN never continues a run. */
inline bool continuesRun(double first, double next) noexcept
{
    return first == next;
}

/**
    Runs of the values get (0) .. get (count - 1), each written by `format`
    (a function from double to juce::String).
*/
template <typename Getter, typename Formatter>
juce::String encode(int count, Getter&& get, Formatter&& format)
{
    juce::MemoryOutputStream out;

    for (int start = 0; start < count;)
    {
        auto first = static_cast<double>(get(start));
        auto end = start + 1;

        while (end < count && continuesRun(first, static_cast<double>(get(end))))
            ++end;

        if (start > 0)
            out << ",";

        if (end - start > 1)
            out << juce::String(end - start) << ":";

        out << format(first);
        start = end;
    }

    return out.toString();
}

template <typename Getter>
juce::String encode(int count, Getter&& get)
{
    return encode(count, std::forward<Getter>(get), [](double v) { return formatValue(v); });
}

/**
    Splits at every `delimiter` that is not between a pair of ' or " quotes.
    Parts are not trimmed; an empty text gives no part, and an empty part
    between two delimiters is a part.
*/
juce::StringArray splitQuoted(const juce::String& text, juce::juce_wchar delimiter);

/** One token of the text: how many positions it covers and the text of its value. */
struct Run
{
    /** Decimal run length as read (0 or less skips the token); 1 for a token without ":". */
    int length = 1;
    juce::String valueText;
};

/**
    Reads one token. A token holding ":" must split into exactly two parts
    (quotes group as for splitQuoted), else the result is empty and the caller
    refuses the text. The run length is read as a decimal integer (leading
    blanks and a sign allowed, trailing text ignored, no digits give 0,
    saturating at the int range).
*/
std::optional<Run> parseRun(const juce::String& token);

/** The value text as a double under the "C" convention; text that does not begin with a number gives 0. */
double parseValue(const juce::String& text);

} // namespace runlength
