/*
 * Checks the conversions between text and numbers, plus the comparison, lookup and capitalisation
 * helpers. Most tests walk a table of inputs and expected results and print the input on failure.
 * Parsers report missing numbers as an empty optional, while the buffer formatters return the
 * length the full text needs, even when the buffer holds less.
 */
#include "foundation/text/TextHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{

TEST(TextHelpers, formatDoubleWritesFourteenSignificantDigitsAndReportsTheFullLength)
{
    char buffer[32];
    EXPECT_EQ(text::formatDouble(0.1, buffer, sizeof(buffer)), 3);
    EXPECT_STREQ(buffer, "0.1");

    // Fourteen digits plus the leading "0." make 16 characters.
    EXPECT_EQ(text::formatDouble(1.0 / 3.0, buffer, sizeof(buffer)), 16);
    EXPECT_STREQ(buffer, "0.33333333333333");

    char small[5];
    // The full text "123456.5" has 8 characters, but a buffer of 5 keeps four and the terminator.
    EXPECT_EQ(text::formatDouble(123456.5, small, sizeof(small)), 8);
    EXPECT_STREQ(small, "1234");

    // With no buffer the call only measures: "1e+20" is 5 characters long.
    EXPECT_EQ(text::formatDouble(1e20, nullptr, 0), 5);
}

TEST(TextHelpers, formatInt64WritesTheFullDecimalText)
{
    char buffer[32];
    EXPECT_EQ(text::formatInt64(std::numeric_limits<std::int64_t>::min(), buffer, sizeof(buffer)), 20);
    EXPECT_STREQ(buffer, "-9223372036854775808");

    char small[3];
    EXPECT_EQ(text::formatInt64(12345, small, sizeof(small)), 5);
    EXPECT_STREQ(small, "12");
}

TEST(TextHelpers, equalsIgnoreCaseComparesAsciiLettersWithoutCase)
{
    EXPECT_TRUE(text::equalsIgnoreCase("Note On", "note ON"));
    EXPECT_TRUE(text::equalsIgnoreCase("", ""));
    EXPECT_FALSE(text::equalsIgnoreCase("note", "notes"));
    EXPECT_FALSE(text::equalsIgnoreCase("notes", "note"));
    EXPECT_FALSE(text::equalsIgnoreCase("a_", "A-"));
}

TEST(TextHelpers, indexOfFindsTheFirstExactEntry)
{
    const char* const table[] = {"null", "linear", "squared", "linear"};
    // "linear" stands at 1 and 3, and the lower index wins. The last call passes a count of 2,
    // which hides "squared" at index 2.
    EXPECT_EQ(text::indexOf("linear", table, 4), 1);
    EXPECT_EQ(text::indexOf("Linear", table, 4), std::nullopt);
    EXPECT_EQ(text::indexOf("squared", table, 2), std::nullopt);
}

TEST(TextHelpers, parseIntReadsALeadingDecimalNumber)
{
    struct Case
    {
        const char* text;
        std::optional<int> expected;
    };

    // Numbers beyond the int range stop at its limits, and a sign must touch its digits, so " - 3"
    // holds no number. The lowest int is written as a subtraction because 2147483648 itself does
    // not fit an int.
    for (auto c : {Case{"42", 42}, Case{"  -17xyz", -17}, Case{"+8", 8}, Case{"12.9", 12}, Case{"", {}},
                   Case{"abc", {}}, Case{"-", {}}, Case{" - 3", {}}, Case{"99999999999", 2147483647},
                   Case{"-99999999999", -2147483647 - 1}})
        EXPECT_EQ(text::parseInt(c.text), c.expected) << c.text;
}

TEST(TextHelpers, parseDoubleReadsTheLongestNumberPrefixUnderTheCConvention)
{

    struct Case
    {
        const char* text;
        double expected;
    };

    // Hexadecimal floats are read too: 0x1.8p1 is 1.5 * 2 = 3. A comma ends the number, so "1,5"
    // gives 1.
    for (auto c : {Case{"0.5", 0.5}, Case{"  -2.5e3dB", -2500.0}, Case{"0x1.8p1", 3.0}, Case{"1,5", 1.0},
                   Case{".25", 0.25}})
        EXPECT_EQ(text::parseDouble(c.text), c.expected) << c.text;

    EXPECT_TRUE(std::isinf(*text::parseDouble("Infinity")));
    EXPECT_TRUE(std::isinf(*text::parseDouble("-INF")));
    // NaN differs from itself, so it needs isnan instead of a comparison.
    EXPECT_TRUE(std::isnan(*text::parseDouble("nan")));
    EXPECT_EQ(text::parseDouble("x1"), std::nullopt);
    EXPECT_EQ(text::parseDouble(""), std::nullopt);
}

TEST(TextHelpers, camelAndTitleCaseCapitaliseEveryWord)
{
    struct Case
    {
        const char* input;
        const char* camel;
        const char* title;
    };

    // Only the first letter of a word changes, so "mIxed" becomes "MIxed". Text in quotes is
    // copied as it is, spaces included. Title case keeps a double space and turns a tab or newline
    // into a space.
    for (auto c : {Case{"note on", "NoteOn", "Note On"}, Case{"note  on", "NoteOn", "Note  On"},
                   Case{"pitch\tbend\nrange", "PitchBendRange", "Pitch Bend Range"},
                   Case{"keep mIxed case", "KeepMIxedCase", "Keep MIxed Case"},
                   Case{"say \"hello world\" now", "Say\"hello world\"Now", "Say \"hello world\" Now"},
                   Case{"", "", ""}})
    {
        EXPECT_EQ(text::toCamelCase(c.input), c.camel) << c.input;
        EXPECT_EQ(text::toTitleCase(c.input), c.title) << c.input;
    }
}

TEST(TextHelpers, formatNumberRoundsHalfAwayFromZeroBeforePrinting)
{
    struct Case
    {
        float value;
        int decimals;
        const char* expected;
    };

    // 0.125 is exact in binary, so it is a true tie and must go to 0.13. A negative value that
    // rounds to zero loses its sign. The float nearest to 1e20 is 100000002004087734272, too large
    // for a 64-bit integer.
    for (auto c : {Case{2.5f, 0, "3"}, Case{-2.5f, 0, "-3"}, Case{-0.001f, 2, "0.00"},
                   Case{-0.004f, 2, "0.00"}, Case{12.345678f, 2, "12.35"}, Case{0.125f, 2, "0.13"},
                   Case{1e20f, 2, "100000002004087734272.00"}, Case{7.0f, 3, "7.000"}})
        EXPECT_EQ(formatNumber(c.value, c.decimals), c.expected) << c.value << " " << c.decimals;
}

TEST(TextHelpers, trimmedNumbersLoseTrailingZerosAndPoint)
{
    EXPECT_EQ(formatNumberTrimmed(1.5f), "1.5");
    EXPECT_EQ(formatNumberTrimmed(2.0f), "2");
    // At five decimals this rounds to zero, and no minus sign may remain.
    EXPECT_EQ(formatNumberTrimmed(-0.000001f), "0");
    EXPECT_EQ(formatNumberTrimmed(0.123456f), "0.12346");

    EXPECT_EQ(formatDecimalTrimmed(100.0, 3), "100");
    EXPECT_EQ(formatDecimalTrimmed(0.0, 3), "0");
    EXPECT_EQ(formatDecimalTrimmed(10.5, 2), "10.5");
    // Without a point there is nothing to trim: the zeros of "100" belong to the number.
    EXPECT_EQ(formatDecimalTrimmed(100.0, 0), "100");
    EXPECT_EQ(formatDecimalTrimmed(1.23456, 3), "1.235");
}

} // namespace
