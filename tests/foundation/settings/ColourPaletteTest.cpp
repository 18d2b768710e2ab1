/*
 * Pins the palette's size, sample colours from each of its three rows of fourteen, and the
 * wrapping of indices.
 */
#include "foundation/settings/ColourPalette.h"

#include <gtest/gtest.h>

namespace
{

TEST(ColourPalette, holdsFortyTwoOpaqueColoursInThreeShadesOfFourteenHues)
{
    EXPECT_EQ(colourPalette::size(), 42);
    EXPECT_EQ(colourPalette::get(0).getARGB(), 0xffd32f2fu);
    EXPECT_EQ(colourPalette::get(13).getARGB(), 0xff455a64u);
    EXPECT_EQ(colourPalette::get(14).getARGB(), 0xffef5350u);
    EXPECT_EQ(colourPalette::get(28).getARGB(), 0xffffcdd2u);
    EXPECT_EQ(colourPalette::get(41).getARGB(), 0xffcfd8dcu);

    for (int i = 0; i < colourPalette::size(); ++i)
        EXPECT_EQ(colourPalette::get(i).getAlpha(), 0xff);
}

TEST(ColourPalette, anIndexOutsideThePaletteWrapsInsteadOfReadingPastIt)
{
    EXPECT_EQ(colourPalette::get(42), colourPalette::get(0));
    // Going below zero must wrap to the last colour, 41; the plain C++ remainder -1 % 42 is -1.
    EXPECT_EQ(colourPalette::get(-1), colourPalette::get(41));
}

} // namespace
