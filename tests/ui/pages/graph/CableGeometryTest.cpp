/*
 * Checks the cable geometry as plain functions, with no canvas or patch behind them. An outlet and
 * an inlet anchor go through route(), which yields the list of points that the other functions
 * take: routeBounds() for the enclosing rectangle, cornerPoints() and makePath() for the drawn
 * curve, routeMeetsRect() and nodesInRect() for the lasso. Expected values are exact points in
 * canvas coordinates, where the patch origin lies at (40000, 40000), so a change of an offset by
 * one pixel fails here.
 */
#include "ui/pages/graph/CableGeometry.h"

#include <gtest/gtest.h>

using juce::Point;
using juce::Rectangle;
namespace cable = rack::cable;

TEST(CableGeometry, AutomaticRoutesTakeTheRuleOfTheirAnchors)
{
    struct Case
    {
        const char* name;
        Point<int> outlet, inlet;
        cable::Points expected;
    };
    // An inlet below gives four points, leaving the outlet 7 pixels down and entering 8 pixels
    // above the inlet. An inlet above but well to the side uses 12 at both ends. With the inlet
    // 200 above and 3 pixels aside, the route needs eight points and loops 10 pixels to the left
    // to get round. Ends 3 pixels apart fall back to the 7 and 8 of the first rule, although the
    // inlet is slightly above.
    for (auto& c : std::vector<Case>{{"inlet below",
                                      {40000, 40000},
                                      {40100, 40200},
                                      {{40000, 40000}, {40000, 40007}, {40100, 40192}, {40100, 40200}}},
                                     {"inlet above, apart",
                                      {40000, 40200},
                                      {40100, 40000},
                                      {{40000, 40200}, {40000, 40212}, {40100, 39988}, {40100, 40000}}},
                                     {"inlet straight above",
                                      {40000, 40200},
                                      {40003, 40000},
                                      {{40000, 40200},
                                       {40000, 40210},
                                       {39990, 40210},
                                       {39990, 40200},
                                       {39993, 40000},
                                       {39993, 39990},
                                       {40003, 39990},
                                       {40003, 40000}}},
                                     {"ends together",
                                      {40000, 40003},
                                      {40003, 40000},
                                      {{40000, 40003}, {40000, 40010}, {40003, 39992}, {40003, 40000}}}})
        EXPECT_EQ(cable::route(patch::CableConfig(), c.outlet, c.inlet), c.expected) << c.name;
}

TEST(CableGeometry, ManualRoutesRunThroughTheirPointsInCanvasCoordinates)
{
    patch::CableConfig config;
    config.setAutomatic(false);
    // Stored points count from the patch origin, so (-30, 40) becomes (39970, 40040). The two ends
    // are not stored; route() puts the anchors around the list.
    config.setPoints({{10, 20}, {-30, 40}});
    EXPECT_EQ(cable::route(config, Point<int>(40000, 40000), Point<int>(40100, 40100)),
              (cable::Points{{40000, 40000}, {40010, 40020}, {39970, 40040}, {40100, 40100}}));
}

TEST(CableGeometry, ACableWithAMissingEndHasNoRoute)
{
    EXPECT_TRUE(cable::route(patch::CableConfig(), std::nullopt, Point<int>(40000, 40000)).empty());
    EXPECT_TRUE(cable::route(patch::CableConfig(), Point<int>(40000, 40000), std::nullopt).empty());
    // An empty point list gives an empty rectangle, so a cable without a route adds nothing to an
    // area built from bounds.
    EXPECT_TRUE(cable::routeBounds({}).isEmpty());
}

TEST(CableGeometry, CornersRoundByAtMostTenPixelsOrHalfTheSegment)
{
    // The corner (0, 100) gives one point on each side of it. The segment before is 100 long, so
    // the cut is 10 and lands at y 90; the one after is 6 long, so the cut is half of it and lands
    // at x 3. With the two ends that makes four points.
    const auto list = cable::cornerPoints({{0, 0}, {0, 100}, {6, 100}});
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[1], Point<float>(0.0f, 90.0f));
    EXPECT_EQ(list[2], Point<float>(3.0f, 100.0f));

    // Coincident points give the corner itself rather than dividing by zero.
    const auto coincident = cable::cornerPoints({{0, 0}, {0, 0}, {20, 0}});
    ASSERT_EQ(coincident.size(), 4u);
    EXPECT_EQ(coincident[1], Point<float>(0.0f, 0.0f));
    // The segment is 20 long, where half its length and the limit of 10 agree.
    EXPECT_EQ(coincident[2], Point<float>(10.0f, 0.0f));
}

TEST(CableGeometry, ThePathIsALineForTwoPointsAndACurvePerCorner)
{
    const auto straight = cable::makePath({{0, 0}, {50, 50}});
    EXPECT_EQ(straight.getBounds(), juce::Rectangle<float>(0, 0, 50, 50));

    const auto bent = cable::makePath({{0, 0}, {0, 100}, {100, 100}});
    // The corner is cut: the curve passes inside the corner point.
    EXPECT_FALSE(bent.contains(0.5f, 99.5f));
    juce::Point<float> nearest;
    bent.getNearestPoint({0.0f, 100.0f}, nearest);
    // An uncut corner would lie at distance 0. A straight cut from (0, 90) to (10, 100) would pass
    // about 7.1 away, so the range from 2 to 5 asks for a curve between the two.
    EXPECT_GT(nearest.getDistanceFrom({0.0f, 100.0f}), 2.0f);
    EXPECT_LT(nearest.getDistanceFrom({0.0f, 100.0f}), 5.0f);
    EXPECT_EQ(bent.getBounds(), juce::Rectangle<float>(0, 0, 100, 100));
}

TEST(CableGeometry, ColoursByKindFlagAndFade)
{
    struct Case
    {
        int kind;
        bool inletFlag, faded;
        juce::uint32 argb;
    };
    // The inlet flag turns kind 0 from pale grey to green. Fading keeps red, green and blue and
    // lowers the alpha to 0x4c, about 30 percent.
    for (auto& c : {Case{0, false, false, 0xffced7d6}, Case{0, true, false, 0xff8bb664},
                    Case{1, false, false, 0xff84b5e8}, Case{2, false, false, 0xffe74c3c},
                    Case{1, false, true, 0x4c84b5e8}})
        EXPECT_EQ(cable::colourFor(c.kind, c.inletFlag, c.faded).getARGB(), c.argb) << c.kind;
    EXPECT_EQ(cable::selectedUnder.getARGB(), 0xff101010u);
    EXPECT_EQ(cable::selectedOver.getARGB(), 0xffff7043u);
}

TEST(CableGeometry, ALassoCatchesARouteThatCrossesItNotOneThatOnlySharesItsBoundingBox)
{
    const Rectangle<int> lasso(100, 100, 50, 50);
    struct Case
    {
        const char* name;
        cable::Points route;
        bool caught;
    };
    // The lasso spans 100 to 150 both ways. Its border counts: a route along x 100 is caught, and
    // so is one that starts at (150, 150), a point that Rectangle::contains would leave out. The
    // route around the corner ends at (200, 50), still above the lasso.
    for (auto& c : std::vector<Case>{{"straight through", {{0, 120}, {300, 120}}, true},
                                     {"a point inside", {{0, 0}, {120, 120}, {0, 300}}, true},
                                     {"around the corner", {{0, 200}, {0, 0}, {200, 0}, {200, 50}}, false},
                                     {"along an edge", {{100, 0}, {100, 300}}, true},
                                     {"touching the far corner", {{150, 150}, {160, 160}}, true},
                                     {"beside it", {{0, 0}, {90, 300}}, false}})
        EXPECT_EQ(cable::routeMeetsRect(c.route, lasso), c.caught) << c.name;

    // The bounding box of "around the corner" meets the lasso all the same.
    EXPECT_TRUE(cable::routeBounds({{0, 200}, {0, 0}, {200, 0}, {200, 50}}).intersects(lasso));
}

TEST(CableGeometry, NodesAreInnerPointsInsideTheLassoGrownByTwo)
{
    const cable::Points route{{100, 100}, {101, 130}, {160, 130}, {125, 125}, {100, 200}};
    // Index 0 lies inside the lasso but is an end, not a node. Point 2 at x 160 is outside a right
    // edge of 150 + 2; with a width of 59 the edge grows to 161 and takes it in.
    EXPECT_EQ(cable::nodesInRect(route, {100, 100, 50, 50}), (std::vector<int>{1, 3}));
    EXPECT_EQ(cable::nodesInRect(route, {100, 100, 59, 50}), (std::vector<int>{1, 2, 3}));
}
