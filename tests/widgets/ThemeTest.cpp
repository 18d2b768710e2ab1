/*
 * Checks the start colours of a set of theme slots, the change broadcasts and the handling of slot
 * numbers out of range. The first test reads the shared instance, so it relies on nothing having
 * changed those slots earlier in the process; the others write to a Theme of their own.
 */
#include "widgets/Theme.h"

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
    BroadcastCounter counter(theme.getBroadcaster());

    theme.setColour(9, original);
    // The count is read right after the call, so a broadcast has to arrive before setColour()
    // returns.
    EXPECT_EQ(counter.count, 0);

    theme.setColour(9, juce::Colours::red);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(theme.getColour(9), juce::Colours::red);
}

TEST(Theme, SlotsOutsideTheThemeAreIgnored)
{
    Theme theme;
    BroadcastCounter counter(theme.getBroadcaster());

    theme.setColour(19, juce::Colours::red);
    theme.setColour(-1, juce::Colours::red);

    EXPECT_EQ(counter.count, 0);
    // A default juce::Colour is transparent black.
    EXPECT_EQ(theme.getColour(19), juce::Colour());
    EXPECT_EQ(theme.getColour(-1), juce::Colour());
}
