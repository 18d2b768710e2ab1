/*
 * Checks the text form of step values in both directions. Encoding joins equal neighbours into
 * length:value tokens separated by commas; reading splits the text at the commas and then parses
 * each token into a length and a value text. Parsing refuses only a second colon and leaves odd
 * lengths to its caller.
 */
#include "values/grids/RunLengthText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

// The encoder asks for values by index instead of taking a container, so the callback refers to
// the vector, which outlives the call.
juce::String encodeAll(const std::vector<double>& values)
{
    return runlength::encode(static_cast<int>(values.size()),
                             [&](int i) { return values[static_cast<size_t>(i)]; });
}

} // namespace

TEST(RunLengthText, runsOfEqualValuesWriteTheTextsOurDocumentsHold)
{
    std::vector<double> sixteen(16, 100.0);
    sixteen[4] = 64.0;

    EXPECT_EQ(encodeAll(sixteen), "4:100,64,11:100");
    EXPECT_EQ(encodeAll({0, 0, 0, 1, 2, 2}), "3:0,1,2:2");
    EXPECT_EQ(encodeAll(std::vector<double>(16, 0.0)), "16:0");
    // A length is written only for runs of two or more; a single value stands bare.
    EXPECT_EQ(encodeAll({1, 1, 0.5}), "2:1,0.5");
    EXPECT_EQ(encodeAll({}), "");
}

TEST(RunLengthText, aNaNNeverContinuesARun)
{
    auto nan = std::nan("");
    // Runs are extended by equality, and NaN equals nothing, so two of them give two tokens rather
    // than "2:nan".
    EXPECT_EQ(encodeAll({nan, nan}), "nan,nan");
}

TEST(RunLengthText, valuesAreWrittenInGeneralNotationWithSixDigitsOrAsManyAsReadingBackNeeds)
{
    struct Case
    {
        double value;
        const char* text;
    };

    // Digits are added only until reading back gives the same double: 0.1 stays short, while a
    // third needs sixteen. Very small and large values switch to exponents.
    for (auto c : std::vector<Case>{{0, "0"},
                                    {0.5, "0.5"},
                                    {0.1234567, "0.1234567"},
                                    {0.1, "0.1"},
                                    {1.0 / 3.0, "0.3333333333333333"},
                                    {123456.7, "123456.7"},
                                    {100000, "100000"},
                                    {1e-7, "1e-07"},
                                    {1.5e6, "1.5e+06"},
                                    {123456, "123456"},
                                    {-2.25, "-2.25"},
                                    {0.0001, "0.0001"}})
        EXPECT_EQ(runlength::formatValue(c.value), c.text) << c.value;
}

TEST(RunLengthText, splittingKeepsEmptyPartsAndProtectsQuotedDelimiters)
{
    EXPECT_EQ(runlength::splitQuoted("", ',').size(), 0);
    EXPECT_EQ(runlength::splitQuoted("1,,2", ','), juce::StringArray({"1", "", "2"}));
    // The quotes protect the comma but stay in the part; stripping them is left to the caller.
    EXPECT_EQ(runlength::splitQuoted("'a,b',\"c,d\",e", ','), juce::StringArray({"'a,b'", "\"c,d\"", "e"}));
    EXPECT_EQ(runlength::splitQuoted(" 1 , 2", ','), juce::StringArray({" 1 ", " 2"}));
}

TEST(RunLengthText, aTokenReadsAsALengthAndAValueOrIsRefused)
{
    struct Case
    {
        const char* token;
        bool accepted;
        int length;
        const char* value;
    };

    // A length is read from its leading digits, so " 4x" gives 4 and "abc" gives 0. Too large a
    // number stops at the largest int, and a negative one passes through, so callers must bound
    // the length themselves.
    for (auto c : std::vector<Case>{{"5", true, 1, "5"},
                                    {"3:0.5", true, 3, "0.5"},
                                    {" 4x:7", true, 4, "7"},
                                    {"0:5", true, 0, "5"},
                                    {"-3:5", true, -3, "5"},
                                    {"abc:5", true, 0, "5"},
                                    {"99999999999999:1", true, 2147483647, "1"},
                                    {"3:1:2", false, 0, ""},
                                    {"2:1:5", false, 0, ""}})
    {
        auto run = runlength::parseRun(c.token);
        ASSERT_EQ(run.has_value(), c.accepted) << c.token;
        // For refused tokens there is no run, so the length and value columns are mere fillers.
        if (run)
        {
            EXPECT_EQ(run->length, c.length) << c.token;
            EXPECT_EQ(run->valueText, c.value) << c.token;
        }
    }
}
