#include "ui/pages/graph/RackGeometry.h"

#include <gtest/gtest.h>

using juce::Point;
using juce::Rectangle;

TEST(RackGeometry, AnEmptyLevelScrollsOneScreenFromThePatchOrigin)
{
    EXPECT_EQ(rack::scrollRegion({}, 800, 600, 1.0), Rectangle<int>(40000, 40000, 800, 600));
    EXPECT_EQ(rack::scrollRegion({}, 800, 600, 2.0), Rectangle<int>(40000, 40000, 400, 300));
}

TEST(RackGeometry, ContentAtNegativePatchCoordinatesGrowsTheRegionLeftAndUp)
{
    const auto box = rack::toCanvas(Rectangle<int>(-100, -50, 100, 60));
    EXPECT_EQ(rack::scrollRegion(box, 800, 600, 1.0), Rectangle<int>(39900, 39950, 900, 650));

    const auto farRight = rack::toCanvas(Rectangle<int>(2000, 10, 100, 60));
    EXPECT_EQ(rack::scrollRegion(farRight, 800, 600, 1.0), Rectangle<int>(40000, 40000, 2100, 600));
}

TEST(RackGeometry, HostileGraphBoundsStayOnTheCanvas)
{
    struct Case
    {
        Rectangle<int> stored, box;
    };
    for (auto& c : {Case{{33, 40, 100, 60}, {40033, 40040, 100, 60}},
                    Case{{1000000000, -1000000000, 100, 60}, {60000, 20000, 100, 60}},
                    Case{{0, 0, 1000000000, 1000000000}, {40000, 40000, 4000, 4000}}})
        EXPECT_EQ(rack::boxBoundsFor(c.stored), c.box) << c.stored.toString();

    // A negative size cannot be held by a juce rectangle; it arrives as an empty one and stays empty.
    EXPECT_TRUE(rack::boxBoundsFor(Rectangle<int>(5, 5, -30, -30)).isEmpty());
}

TEST(RackGeometry, AnAddedModuleMovesTheInsertPointBelowIt)
{
    const auto box = rack::toCanvas(Rectangle<int>(33, 40, 100, 60));
    EXPECT_EQ(rack::insertPointBelow(box, false), Point<int>(40033, 40120));
    EXPECT_EQ(rack::insertPointBelow(box, true), Point<int>(40030, 40120));
    EXPECT_EQ(rack::defaultInsertPoint(), Point<int>(40010, 40020));
}

TEST(RackGeometry, ShowingAModuleLeavesAVisibleBoxAndCentresAHalfHiddenOne)
{
    const Rectangle<int> view(100, 100, 800, 600);
    const Point<int> origin(40000, 40000);

    const auto visible = rack::mapToView({40200, 40200, 100, 60}, origin, 1.0);
    EXPECT_FALSE(rack::viewPositionCentring(visible, view).has_value());

    const auto halfHidden = rack::mapToView({40850, 40200, 100, 60}, origin, 1.0);
    EXPECT_EQ(rack::viewPositionCentring(halfHidden, view), Point<int>(850 - 350, 200 - 270));

    // At zoom 1.5 the mapped box rounds outward.
    EXPECT_EQ(rack::mapToView({40001, 40001, 3, 3}, origin, 1.5), Rectangle<int>(1, 1, 5, 5));
}

TEST(RackGeometry, ShowingAnAreaScrollsOnlyAsFarAsNeeded)
{
    const Rectangle<int> view(100, 100, 800, 600);
    struct Case
    {
        Rectangle<int> mapped;
        Point<int> position;
    };
    for (auto& c : {Case{{200, 200, 50, 50}, {100, 100}}, Case{{50, 200, 50, 50}, {50, 100}},
                    Case{{880, 690, 50, 50}, {130, 140}}})
        EXPECT_EQ(rack::viewPositionShowing(c.mapped, view), c.position) << c.mapped.toString();
}

TEST(RackGeometry, RepaintsReachSixPixelsAroundABox)
{
    EXPECT_EQ(rack::repaintAreaAround({100, 100, 40, 30}), Rectangle<int>(94, 94, 52, 42));
    EXPECT_EQ(rack::repaintAreaAround({100, 100, 0, 0}), Rectangle<int>(94, 94, 12, 12));
}

TEST(RackGeometry, TheGridCoversOnlyTheClip)
{
    const auto lines = rack::gridLines({40010, 40010, 100, 60});
    // Vertical lines at 40000, 40050, 40100 and horizontal ones at 40000, 40050 (the clip widened by 2),
    // each horizontal one in the pieces between the vertical ones.
    ASSERT_EQ(lines.getNumRectangles(), 3 + 2 * 3);
    EXPECT_EQ(lines.getRectangle(0), juce::Rectangle<float>(39999.0f, 40008.0f, 1.0f, 64.0f));
    EXPECT_EQ(lines.getRectangle(3), juce::Rectangle<float>(40008.0f, 39999.0f, 41.0f, 1.0f));
    EXPECT_EQ(lines.getRectangle(4), juce::Rectangle<float>(40050.0f, 39999.0f, 49.0f, 1.0f));
    EXPECT_EQ(lines.getRectangle(5), juce::Rectangle<float>(40100.0f, 39999.0f, 12.0f, 1.0f));

    // Filled piece by piece, no pixel is covered twice: the pieces' areas add up to the union's.
    float sum = 0.0f;
    for (const auto& piece : lines)
        sum += piece.getWidth() * piece.getHeight();
    // Two of the vertical lines (40049 and 40099) cross each horizontal one inside the clip.
    EXPECT_FLOAT_EQ(sum, 3 * 64.0f + 2 * 104.0f - 2 * 2 * 1.0f);
}

TEST(RackGeometry, AltWheelZoomsInStepsAboutThePointerAndHoldsAtTheLimits)
{
    struct Case
    {
        double zoom;
        float deltaY;
        bool reversed;
        double expected;
    };
    for (auto& c : {Case{1.0, 0.2f, false, 1.1}, Case{1.0, -0.2f, false, 0.9}, Case{1.0, 0.2f, true, 0.9},
                    Case{0.2, -0.2f, false, 0.2}, Case{4.0, 0.2f, false, 4.0}})
        EXPECT_NEAR(rack::zoomAfterWheel(c.zoom, c.deltaY, c.reversed), c.expected, 1e-9) << c.zoom;

    // The canvas point under the pointer stays under it: 300 px into the region at zoom 1 is
    // 330 px at 1.1, so the view moves 30 px on.
    const auto content = rack::toCanvas(Rectangle<int>(0, 0, 100, 100));
    const auto pointer = rack::pointerInRegion({40300, 40200}, content);
    EXPECT_EQ(pointer, Point<int>(300, 200));
    EXPECT_EQ(rack::viewPositionAfterZoom({50, 40}, pointer, 1.0, 1.1), Point<int>(80, 60));
    EXPECT_EQ(rack::viewPositionAfterZoom({50, 40}, pointer, 4.0, 4.0), Point<int>(50, 40));

    // Content at negative coordinates shifts the region's corner.
    EXPECT_EQ(rack::pointerInRegion({40300, 40200}, rack::toCanvas(Rectangle<int>(-100, -50, 10, 10))),
              Point<int>(400, 250));
}

TEST(RackGeometry, PanningMovesTheViewAgainstTheDragWithinTheContent)
{
    const Point<int> content(2000, 1500), view(800, 600);
    EXPECT_EQ(rack::panViewPosition({500, 400}, {100, -50}, 1.0, content, view), Point<int>(400, 450));
    EXPECT_EQ(rack::panViewPosition({500, 400}, {100, 50}, 2.0, content, view), Point<int>(300, 300));
    EXPECT_EQ(rack::panViewPosition({50, 50}, {200, 200}, 1.0, content, view), Point<int>(0, 0));
    EXPECT_EQ(rack::panViewPosition({1100, 800}, {-500, -500}, 1.0, content, view), Point<int>(1200, 900));
}
