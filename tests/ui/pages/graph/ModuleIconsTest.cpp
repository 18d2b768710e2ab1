/*
 * Checks that the icon table holds the kinds 1 to 16 and that the flattened form of an icon looks
 * like the drawable it came from. Both are drawn into images of the same size and compared pixel
 * by pixel.
 */
#include "ui/pages/graph/ModuleIcons.h"

#include <gtest/gtest.h>

namespace
{

/** Share of pixels whose alpha differs by more than a little between two images of one size. */
double differingShare(const juce::Image& a, const juce::Image& b)
{
    int differing = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (std::abs(a.getPixelAt(x, y).getAlpha() - b.getPixelAt(x, y).getAlpha()) > 40 ||
                a.getPixelAt(x, y).getBrightness() - b.getPixelAt(x, y).getBrightness() > 0.2f)
                ++differing;
    // The share is of the whole image, empty background included. Both images must have the same,
    // non-zero size.
    return (double)differing / (a.getWidth() * a.getHeight());
}

} // namespace

TEST(ModuleIcons, EveryKindFromOneToSixteenHasAnIconThatFlattensToWhatItDraws)
{
    // Drawables and fonts need JUCE initialised, so this stands before the icons are made and
    // outlives them.
    juce::ScopedJuceInitialiser_GUI gui;
    const auto icons = rack::makeModuleIcons();
    for (int kind = 1; kind <= 16; ++kind)
    {
        ASSERT_EQ(icons.count(kind), 1u) << "kind " << kind;
        const auto& drawable = *icons.at(kind);
        // Drawn large, so that a misplaced or missing part shows.
        const juce::Rectangle<float> square(0.0f, 0.0f, 96.0f, 96.0f);
        juce::Image drawn(juce::Image::ARGB, 96, 96, true), flat(juce::Image::ARGB, 96, 96, true);
        {
            juce::Graphics g(drawn);
            drawable.drawWithin(g, square, juce::RectanglePlacement::centred, 1.0f);
        }
        {
            juce::Graphics g(flat);
            rack::flatten(drawable, square).draw(g);
        }
        EXPECT_FALSE(rack::flatten(drawable, square).layers.empty()) << "kind " << kind;
        // 2 percent of 96 x 96 is about 184 pixels, which leaves room for edge smoothing but not
        // for a lost part.
        EXPECT_LT(differingShare(drawn, flat), 0.02) << "kind " << kind;
    }
    EXPECT_EQ(icons.count(0), 0u);
    EXPECT_EQ(icons.count(17), 0u);
}
