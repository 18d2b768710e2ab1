#include "LaunchGridRig.h"
#include "widgets/lookandfeel/Theme.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

bool near(juce::Colour a, juce::Colour b, int tolerance = 6)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance
           && std::abs(a.getBlue() - b.getBlue()) <= tolerance;
}

class CellPaintingTest : public LaunchGridTest
{
protected:
    juce::Image snapshot()
    {
        auto& c = contents();
        return c.createComponentSnapshot(c.getLocalBounds(), true, 1.0f);
    }
};

TEST_F(CellPaintingTest, TheFocussedPatternCellHasTheBlueBandAndTheTileBelowIt)
{
    auto* pattern = addPatternCell(1, 11);
    pattern->colour()->setColour(juce::Colour(0xff20a040));
    model.broadcast();
    grid->setFocussedCell(1, 11);

    const auto image = snapshot();
    // The band covers the drawing rectangle's first 18 rows; the cell starts one pixel in.
    EXPECT_EQ(image.getPixelAt(80, 1 + 10), juce::Colour(0xff1592e6)); // between the name and the link icon
    EXPECT_EQ(image.getPixelAt(80, 1 + 17), juce::Colour(0xff1592e6));
    EXPECT_EQ(image.getPixelAt(60, 1 + 19), juce::Colour(0xff20a040));
}

TEST_F(CellPaintingTest, PatternCellsOfADisabledSequencerAreGrey)
{
    addPatternCell(1, 12);
    model.disabled.insert(12);
    model.broadcast();
    EXPECT_EQ(snapshot().getPixelAt(60, 40 + 1 + 19), juce::Colour(0xffa9a9a9));
}

TEST_F(CellPaintingTest, TheQueuedPatternsIconPulsesWithTheClock)
{
    addPatternCell(1, 11, 0);
    model.broadcast();
    sequencers[0]->next = 0;
    perFrame.callListeners();
    auto& c = contents();

    // The icon is an outline: at four times the size its strokes have pixels of their own colour.
    const auto iconHas = [&](juce::Colour expected)
    {
        const auto image = c.createComponentSnapshot({1 + 4, 1 + 4, 11, 11}, true, 4.0f);
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (near(image.getPixelAt(x, y), expected, 3))
                    return true;
        return false;
    };

    c.setClock([] { return (std::int64_t)300; }); // the brightest moment
    EXPECT_TRUE(iconHas(juce::Colour(0xffff9800).brighter(0.2f)));
    EXPECT_FALSE(iconHas(juce::Colour(0xffff9800).darker(0.5f)));

    c.setClock([] { return (std::int64_t)900; }); // the darkest
    EXPECT_TRUE(iconHas(juce::Colour(0xffff9800).darker(0.5f)));

    sequencers[0]->playing = 0; // the current pattern shows green, not the pulse
    perFrame.callListeners();
    EXPECT_TRUE(iconHas(juce::Colour(0xff8bc34a)));
    EXPECT_FALSE(iconHas(juce::Colour(0xffff9800).darker(0.5f)));
}

TEST_F(CellPaintingTest, SelectedEmptyCellsAreTintedAndTheFocusRingNeedsTheKeyboardFocus)
{
    grid->setSelectedCells({{2, 13}});
    const auto image = snapshot();
    const auto background = Theme::getInstance()->getColour(5);
    const auto tint = Theme::getInstance()->getColour(12);
    EXPECT_TRUE(near(image.getPixelAt(150, 100), background.overlaidWith(tint), 2));
    EXPECT_NE(image.getPixelAt(100, 100), juce::Colour(0xff1592e6)); // no ring without the keyboard focus
}

} // namespace

} // namespace launchgridtest
