#include "foundation/text/ElideMiddle.h"

#include <gtest/gtest.h>

namespace
{

// A font whose widths are measured rather than assumed: each case's limit is the width of a candidate.
juce::Font testFont()
{
    return juce::Font(juce::Font::getDefaultSansSerifFontName(), 15.0f, juce::Font::plain);
}

struct Case
{
    const char* fitting;  // the widest text that must fit
    const char* tooWide;  // the next candidate, which must not
    const char* expected; // what comes back
};

class ElideMiddleCases : public ::testing::TestWithParam<Case>
{
};

TEST_P(ElideMiddleCases, KeepsTheLongestCandidateThatFits)
{
    const auto font = testFont();
    const auto& c = GetParam();
    const float limit = font.getStringWidthFloat(c.fitting);
    ASSERT_GT(font.getStringWidthFloat(c.tooWide), limit);

    EXPECT_EQ(elideMiddle("abcdefgh", font, limit), juce::String(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Abcdefgh, ElideMiddleCases,
                         ::testing::Values(Case{"abc...fgh", "abcd...fgh", "abc...fgh"},
                                           Case{"a...h", "ab...h", "a...h"},
                                           Case{"ab...h", "ab...gh", "ab...h"}));

TEST(ElideMiddle, ReturnsTheWholeTextOnlyOnceTheCandidatesReachIt)
{
    const auto font = testFont();

    // "abcd...fgh" is wider than "abcdefgh" itself: the whole text is never measured on its own.
    EXPECT_EQ(elideMiddle("abcdefgh", font, font.getStringWidthFloat("abcd...fgh")), "abcdefgh");
    const float whole = font.getStringWidthFloat("abcdefgh");
    ASSERT_GT(font.getStringWidthFloat("abcd...fgh"), whole);
    ASSERT_LE(font.getStringWidthFloat("abc...fgh"), whole);
    EXPECT_EQ(elideMiddle("abcdefgh", font, whole), "abc...fgh");
}

TEST(ElideMiddle, GivesNothingWhenEvenTheFirstCandidateIsTooWideAndNothingForNothing)
{
    const auto font = testFont();

    EXPECT_EQ(elideMiddle("abcdefgh", font, 2.0f), "");
    EXPECT_EQ(elideMiddle("", font, 1000.0f), "");
    EXPECT_EQ(elideMiddle("a", font, 1000.0f), "a");
}

} // namespace
