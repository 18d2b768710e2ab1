#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

/**
    Number and text helpers shared by the value converters, the console and the
    editors, so that numbers are shown and parsed the same way everywhere.
    Numbers are written and read under the "C" numeric convention whatever the
    process locale. Stateless; any thread (only the juce::String results allocate).
*/
namespace text
{

/**
    Writes the value in general notation with 14 significant digits into the
    buffer, cut to `size` bytes and always terminated (nothing is written when
    size is 0 or less). Returns the length the full text needs. No allocation.
*/
int formatDouble(double value, char* buffer, int size);

/** The same for a decimal integer. */
int formatInt64(std::int64_t value, char* buffer, int size);

/** True when both have the same length and equal bytes after lower-casing ASCII letters. */
bool equalsIgnoreCase(juce::StringRef a, juce::StringRef b);

/** Index of the first table entry equal to the text (exact, case-sensitive). */
std::optional<int> indexOf(juce::StringRef text, const char* const* table, int count);

/**
    Base 10: leading white space, an optional sign, digits; reading stops at the
    first other character. Empty when no digit was read; saturates at the int range.
*/
std::optional<int> parseInt(juce::StringRef text);

/**
    Leading white space, then the longest prefix that forms a number under the
    "C" convention (decimal, exponent or hexadecimal notation, "inf", "infinity",
    "nan" in any case). Empty when nothing was read.
*/
std::optional<double> parseDouble(juce::StringRef text);

/** Words split at blanks, tabs and line breaks (a quoted part stays one word), each capitalised, joined:
 * "note on" gives "NoteOn". */
juce::String toCamelCase(const juce::String& text);

/** The same, joined with one blank: "note on" gives "Note On". */
juce::String toTitleCase(const juce::String& text);

} // namespace text

/**
    The value rounded half away from zero at `decimals` decimals in single
    precision, in fixed notation with exactly that many decimals, never "-0":
    (2.5, 0) gives "3", (-0.001, 2) gives "0.00".
*/
juce::String formatNumber(float value, int decimals);

/** formatNumber with 5 decimals, trailing zeros and a trailing "." or "," removed: 1.5 gives "1.5", 2 gives
 * "2". */
juce::String formatNumberTrimmed(float value);

/** Fixed notation with `decimals` decimals; when it holds "." or ",", trailing zeros and then a trailing ","
 * and "." removed. */
juce::String formatDecimalTrimmed(double value, int decimals);
