/*
 * Checks a Theme's colour slots, the text and hover shades derived from a background, and the
 * shapes it draws. The starting colours are read from the shared instance, while the tests that
 * write slots build their own Theme, so no change leaks from one test into another. Broadcasts are
 * counted by a BroadcastCounter on the theme's broadcaster, and shapes are drawn into small
 * transparent images whose pixels are then probed.
 */
#include "widgets/lookandfeel/Theme.h"

#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

using testsupport::BroadcastCounter;

TEST(Theme, SlotsStartWithTheirThemeColours)
{
    struct Case
    {
        int slot;
        juce::uint32 argb;
    };

    // 8, 9 and 10 are the sequencer grids' and the table's edge, odd and even colours.
    const Case cases[] = {
        {0, 0xff101010},  {2, 0xff22222c},  {3, 0xff282a36},  {6, 0x1a000000},  {8, 0xffc2c2c2},
        {9, 0xffe5e5e5},  {10, 0xffededed}, {11, 0xff1592e6}, {12, 0x602196f3}, {14, 0xff64b5f6},
        {15, 0xff22222c}, {17, 0x8080e080}, {18, 0x80ff5555},
    };

    auto* theme = Theme::getInstance();
    ASSERT_NE(theme, nullptr);
    EXPECT_EQ(theme, Theme::getInstance());

    for (const auto& c : cases)
        EXPECT_EQ(theme->getColour(c.slot).getARGB(), c.argb) << "slot " << c.slot;
}

TEST(Theme, SettingASlotBroadcastsOnlyWhenTheColourChanges)
{
    Theme theme;
    const auto original = theme.getColour(9);
    // The counter is attached before the first write, so the 0 after writing the slot's own colour
    // back means that this write sent nothing.
    BroadcastCounter counter(theme.getBroadcaster());

    theme.setColour(9, original);
    EXPECT_EQ(counter.count, 0);

    theme.setColour(9, juce::Colours::red);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(theme.getColour(9), juce::Colours::red);
}

TEST(Theme, SlotsOutsideTheThemeAreIgnored)
{
    Theme theme;
    BroadcastCounter counter(theme.getBroadcaster());

    // 19 and -1 lie just outside the slots 0 to 18. Writing there is dropped without a broadcast,
    // and reading gives the default, transparent colour.
    theme.setColour(19, juce::Colours::red);
    theme.setColour(-1, juce::Colours::red);

    EXPECT_EQ(counter.count, 0);
    EXPECT_EQ(theme.getColour(19), juce::Colour());
    EXPECT_EQ(theme.getColour(-1), juce::Colour());
}

TEST(Theme, TextContrastsWithTheBrightnessOfItsBackground)
{
    struct Case
    {
        juce::uint32 background;
        bool light;
        juce::uint32 text;
    };

    // The brightness is the perceived one, in which green weighs far more than blue: pure blue and
    // pure green both have one full channel, yet they fall on opposite sides.
    const Case cases[] = {
        {0xffffffff, true, 0xff303030},
        {0xff22222c, false, 0xffe0e0e0}, // StyleColour 0, brightness about 0.14
        {0xff0000ff, false, 0xffe0e0e0}, // about 0.26
        {0xff00ff00, true, 0xff303030},  // about 0.83
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ(Theme::isLight(juce::Colour(c.background)), c.light) << std::hex << c.background;
        EXPECT_EQ(Theme::contrastingTextColour(juce::Colour(c.background)).getARGB(), c.text)
            << std::hex << c.background;
    }

    const juce::Colour lightGrey(0xffc8c8c8), dark(0xff22222c);
    EXPECT_LT(Theme::hoverShade(lightGrey).getPerceivedBrightness(), lightGrey.getPerceivedBrightness());
    EXPECT_GT(Theme::hoverShade(dark).getPerceivedBrightness(), dark.getPerceivedBrightness());
}

TEST(Theme, ThePlayMarkerIsATriangleWithAOnePixelStem)
{
    // 12 by 24 leaves room around a 9 by 20 marker, so the pixels just beyond it can be probed; a
    // marker placed at 100, 100 would miss the image altogether.
    juce::Image image(juce::Image::ARGB, 12, 24, true);
    {
        juce::Graphics g(image);
        Theme::drawTriangleMarker(g, {100.0f, 100.0f, 9.0f, 20.0f});
    }

    const juce::Colour marker(0xff6272a4);
    EXPECT_GT(image.getPixelAt(0, 0).getAlpha(), 0) << "at the origin, whatever the area's position";
    EXPECT_GT(image.getPixelAt(7, 0).getAlpha(), 0) << "the triangle spans x 0 to 8";
    EXPECT_EQ(image.getPixelAt(8, 0).getAlpha(), 0) << "and no further";
    EXPECT_EQ(image.getPixelAt(4, 15), marker) << "the stem x 4 to 5";
    EXPECT_EQ(image.getPixelAt(3, 15).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 15).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(4, 19), marker) << "down to y 20";
    EXPECT_EQ(image.getPixelAt(4, 20).getAlpha(), 0);
}

TEST(Theme, AFocusOutlineOfANegativeWidthHasNoWidth)
{
    Theme theme;
    juce::Image image(juce::Image::ARGB, 20, 20, true);
    {
        juce::Graphics g(image);
        theme.drawFocusOutline(g, {10.0f, 10.0f, -5.0f, 4.0f});
    }

    EXPECT_EQ(image.getPixelAt(9, 12).getAlpha(), 0) << "an outline 0 wide covers nothing";

    {
        juce::Graphics g(image);
        // An outline of positive size shows that drawing does reach the image: the area starts at
        // x 5, so its one pixel line lies at x 4.
        theme.drawFocusOutline(g, {5.0f, 5.0f, 6.0f, 6.0f});
    }
    EXPECT_EQ(image.getPixelAt(4, 8), theme.getColour(11)) << "one pixel outside the area";
    EXPECT_EQ(image.getPixelAt(5, 8).getAlpha(), 0);
}
