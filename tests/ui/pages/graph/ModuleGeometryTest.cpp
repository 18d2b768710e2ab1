/*
 * Checks the layout arithmetic and the colours of a box as plain functions. Pins are 10 pixels
 * wide and stand on rails 5 pixels high at the top and bottom edge; anchors, argument panel, body
 * and embedded control are all derived from that. Some functions take the box's canvas rectangle
 * and others just a width and height, in which case the result is relative to the box.
 */
#include "ui/pages/graph/ModuleGeometry.h"

#include <gtest/gtest.h>

using juce::Colour;
using juce::Point;
using juce::Rectangle;
namespace mod = rack::module;

TEST(ModuleGeometry, PinsSpreadEvenlyAlongTheEdge)
{
    struct Case
    {
        int count, width;
        std::vector<int> lefts;
    };
    // The left edge is i * (width - 10) / (count - 1), so the last pin ends at the right edge:
    // three pins on 100 step by 45, on 20 by 5. A single pin stays at 0, where that division has
    // no meaning.
    for (auto& c : {Case{1, 100, {0}}, Case{3, 100, {0, 45, 90}}, Case{2, 40, {0, 30}},
                    // A box narrower than its pins lets them overlap.
                    Case{3, 20, {0, 5, 10}}})
        for (int i = 0; i < c.count; ++i)
            EXPECT_EQ(mod::pinLeft(i, c.count, c.width), c.lefts[(size_t)i]) << c.count << " on " << c.width;
}

TEST(ModuleGeometry, AnchorsSitOnTheRailsAtThePinCentres)
{
    const Rectangle<int> box(40000, 40100, 100, 60);
    // Pin 1 of 3 starts at 45 and its centre is 5 further, hence 40050. The anchor lies 2 pixels
    // below the top edge for inlets and 3 above the bottom edge for outlets, so both are inside
    // the box.
    EXPECT_EQ(mod::inletCentre(box, 1, 3), Point<int>(40050, 40102));
    EXPECT_EQ(mod::outletCentre(box, 2, 3), Point<int>(40095, 40157));
    EXPECT_EQ(mod::inletCentre(box, 0, 1), Point<int>(40005, 40102));
}

TEST(ModuleGeometry, TheArgumentPanelCentresAColumnOnEveryInlet)
{
    const Rectangle<int> box(200, 300, 100, 60);
    EXPECT_FALSE(mod::argPanelBounds(box, 0).has_value());
    EXPECT_EQ(mod::argPanelBounds(box, 1), Rectangle<int>(180, 280, 50, 20));
    // The inlet centres are 205, 250 and 295, and the panel reaches 23 pixels beyond the outer
    // two: 182 to 318. It ends at the top of the box, y 300.
    EXPECT_EQ(mod::argPanelBounds(box, 3), Rectangle<int>(182, 280, 136, 20));
}

TEST(ModuleGeometry, RailsBodyAndEmbeddedControlShareTheBox)
{
    EXPECT_EQ(mod::body(80, 40), Rectangle<int>(0, 5, 80, 30));
    // Two rails of 5 leave 8 - 10 pixels, which is held at 0 rather than going negative. On so
    // flat a box the bottom rail below starts at y 3 and overlaps the top one.
    EXPECT_EQ(mod::body(80, 8), Rectangle<int>(0, 5, 80, 0));
    EXPECT_EQ(mod::topRail(80, 3), Rectangle<int>(0, 0, 80, 3));
    EXPECT_EQ(mod::bottomRail(80, 8), Rectangle<int>(0, 3, 80, 5));
    EXPECT_EQ(mod::embeddedControlBounds(80, 40, true), Rectangle<int>(0, 5, 80, 30));
    EXPECT_EQ(mod::embeddedControlBounds(80, 7, true), Rectangle<int>(0, 5, 80, 0));
    EXPECT_EQ(mod::embeddedControlBounds(80, 40, false), Rectangle<int>(0, 0, 80, 40));
}

TEST(ModuleGeometry, ColoursFollowTheBoxStyleAndPinType)
{
    EXPECT_EQ(mod::bodyColour(0), Colour(0xffa0a0a0));
    EXPECT_EQ(mod::bodyColour(2), Colour(0xff3a5472));
    EXPECT_EQ(mod::railColour(1), Colour(0xffc0c0c0));
    EXPECT_EQ(mod::railColour(2), Colour(0xff4a6482));
    EXPECT_EQ(mod::railColour(0), Colour(0xff808080));
    // Coloured pins share their values with the cables of the same kind, and so does the green of
    // a flagged inlet. Plain kind 0 differs: its pins are nearly black, its cables pale grey.
    EXPECT_EQ(mod::inletColour(0, true), Colour(0xff8bb664));
    EXPECT_EQ(mod::inletColour(0, false), Colour(0xff181818));
    EXPECT_EQ(mod::inletColour(1, false), Colour(0xff84b5e8));
    EXPECT_EQ(mod::outletColour(2), Colour(0xffe74c3c));
    EXPECT_EQ(mod::outletColour(0), Colour(0xff181818));
    EXPECT_EQ(mod::badgeText, Colour(0xffe0e0e0));
    EXPECT_EQ(mod::badgeBackground, Colour(0xff3493ec));
}

TEST(ModuleGeometry, TheTitleReadsOnItsColourPill)
{
    struct Case
    {
        int style;
        std::optional<Colour> pill;
        Colour text;
    };
    // Without a pill the style decides: dark text on style 0, white on style 2. A dark pill calls
    // for light text and the yellow one for dark text. On style 2 the dark pill keeps the pure
    // white instead of the off-white used on style 0.
    for (auto& c :
         {Case{0, std::nullopt, Colour(0xff1b1b1b)}, Case{2, std::nullopt, Colour(0xffffffff)},
          Case{0, Colour(0xff202040), Colour(0xfff4f4f2)}, Case{0, Colour(0xfff0e060), Colour(0xff1b1b1b)},
          Case{2, Colour(0xff202040), Colour(0xffffffff)}})
        EXPECT_EQ(mod::titleColour(c.style, c.pill), c.text) << c.style;
}

TEST(ModuleGeometry, ThePinHitIsTheNearestWithinTheTolerance)
{
    const std::vector<Point<int>> centres{{5, 2}, {50, 2}, {95, 2}};
    // The point is 2 pixels off in both directions, about 2.8 from the second centre.
    EXPECT_EQ(mod::findPinNear(centres, {52, 4}, 5.0f), 1u);
    EXPECT_FALSE(mod::findPinNear(centres, {30, 2}, 5.0f).has_value());
    // Exactly the tolerance away does not hit; a wider tolerance does.
    EXPECT_FALSE(mod::findPinNear(centres, {55, 2}, 5.0f).has_value());
    EXPECT_EQ(mod::findPinNear(centres, {55, 2}, 15.0f), 1u);
    // Between two equally near pins the first wins.
    EXPECT_EQ(mod::findPinNear({{0, 0}, {10, 0}}, {5, 0}, 15.0f), 0u);
}

TEST(ModuleGeometry, TheOrderBadgeSitsSixPixelsInsideTheRightEdge)
{
    // 100 - 6 - 18.5 is 75.5, rounded to 76; vertically the badge is centred, (40 - 14) / 2 = 13.
    EXPECT_EQ(mod::badgePosition(100, 40, 18.5f, 14.0f), Point<int>(76, 13));
}
