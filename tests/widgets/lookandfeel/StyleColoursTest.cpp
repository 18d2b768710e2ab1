/*
 * Compares getStyleColour with exact ARGB values for the ids 0 to 17 and for -1.
 */
#include "widgets/lookandfeel/StyleColours.h"

#include <gtest/gtest.h>

TEST(StyleColours, EachIdGivesItsFixedColourAndUnknownIdsGiveOrange)
{
    struct Case
    {
        int id;
        juce::uint32 argb;
    };

    // 0xffffa500 is the orange of the test's name; both 17 and -1 give it.
    const Case cases[] = {
        {0, 0xff22222c},  {1, 0xff282a36},  {2, 0xff44475a},  {3, 0xff828491},  {4, 0xff64b5f6},
        {5, 0xffffffff},  {6, 0xffffffff},  {7, 0xffa8a8a8},  {8, 0xffd0d0d0},  {9, 0xffffffff},
        {10, 0xffffffff}, {11, 0xff808880}, {12, 0xffa0a0a0}, {13, 0xffff5555}, {14, 0xffcfd8dc},
        {15, 0xff64b5f6}, {16, 0xfff1fa8c}, {17, 0xffffa500}, {-1, 0xffffa500},
    };

    for (const auto& c : cases)
        EXPECT_EQ(getStyleColour(c.id).getARGB(), c.argb) << "id " << c.id;
}
