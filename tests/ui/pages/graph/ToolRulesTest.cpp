/*
 * Checks the rules behind the graph's mouse tools as plain functions: values go in, a value comes
 * out, and no component is created. Shared numbers link them: findModuleAt reports a handle by the
 * number makeResizeHandles gives it, and dragBounds takes that number as its mode, with 0 for
 * moving the whole box. moverOffset supplies the distance for such a move, and limitsFor the size
 * range that a resize has to keep.
 */
#include "ui/pages/graph/ToolRules.h"

#include "patch/settings/RackSettings.h"
#include "ui/sheets/modules/GeneralRows.h"

#include <gtest/gtest.h>

using juce::Point;
using juce::Rectangle;
using namespace rack::tools;

TEST(ToolRules, ResizeHandlesDependOnTheBoxSizeAndWhetherItsHeightCanChange)
{
    const Rectangle<int> frame(94, 94, 52, 42); // a 40 x 30 box at (100, 100) grown by 6

    // The handles are 8 x 8 and centred on the box's outline, not on the frame: 94 + 2 = 96, and
    // 96 to 104 has its middle at the box's corner, 100. Handle 5 sits at 136, 111 for the right
    // edge at 140 and the middle height at 115.
    const auto all = makeResizeHandles(frame, false);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(all.at(1), Rectangle<int>(96, 96, 8, 8));
    EXPECT_EQ(all.at(2), Rectangle<int>(116, 96, 8, 8));
    EXPECT_EQ(all.at(5), Rectangle<int>(136, 111, 8, 8));
    EXPECT_EQ(all.at(8), Rectangle<int>(136, 126, 8, 8));

    const auto widthOnly = makeResizeHandles(frame, true);
    EXPECT_EQ(widthOnly.size(), 2u);
    EXPECT_EQ(widthOnly.count(4) + widthOnly.count(5), 2u);

    // A box 2 pixels tall: corners only, or nothing when only its width may change.
    const Rectangle<int> flat(94, 94, 52, 14);
    const auto corners = makeResizeHandles(flat, false);
    EXPECT_EQ(corners.size(), 4u);
    EXPECT_EQ(corners.count(1) + corners.count(3) + corners.count(6) + corners.count(8), 4u);
    EXPECT_TRUE(makeResizeHandles(flat, true).empty());
}

TEST(ToolRules, ASelectedBoxsHandleWinsOverAHigherBox)
{
    // Box 1 (selected) lies under box 2; handle 5 of box 1 reaches 6 px beyond its right edge into box 2.
    std::vector<BoxEntry> boxes{{1, {0, 0, 40, 30}, true, true}, {2, {42, 0, 40, 30}, false, true}};
    // The boxes' origin lies at 40000, 40000 on the canvas, so this is 43, 15 in box terms: 3 px
    // past box 1's right edge at 40 and 1 px inside box 2, which starts at 42.
    const Point<int> onHandle(40000 + 43, 40000 + 15);

    auto hit = findModuleAt(boxes, onHandle);
    EXPECT_EQ(hit.id, 1);
    EXPECT_EQ(hit.handle, 5);

    // Unselected, the same spot belongs to the box on top.
    boxes[0].selected = false;
    // Only a selected box offers its handles, so the search falls through to the bodies; handle 0
    // means the body was hit.
    hit = findModuleAt(boxes, onHandle);
    EXPECT_EQ(hit.id, 2);
    EXPECT_EQ(hit.handle, 0);

    // Overlapping bodies: the later one is on top; outside every box nothing.
    boxes.push_back({3, {20, 0, 40, 30}, false, true});
    EXPECT_EQ(findModuleAt(boxes, {40045, 40010}).id, 3);
    EXPECT_FALSE(findModuleAt(boxes, {39990, 40010}).id.has_value());
}

TEST(ToolRules, DraggingResizesWithinTheLimitsAndMovesOntoTheGrid)
{
    const Limits width{10, 4000, 30, 30};
    struct Case
    {
        const char* name;
        Rectangle<int> start;
        int dx, dy, mode;
        Limits limits;
        bool snap;
        Rectangle<int> expected;
    };
    // A resize holds the opposite edge still and clamps the size. The left handle dragged by 100
    // would turn the box inside out, so the width stops at 10 and x becomes 40 - 10 = 30. The top
    // handle keeps the bottom at 5030, and the height limit of 4000 puts y at 1030.
    for (auto& c : std::vector<Case>{
             {"left handle past the right edge", {0, 0, 40, 30}, 100, 0, 4, width, true, {30, 0, 10, 30}},
             {"right handle to the maximum", {0, 0, 40, 30}, 5000, 0, 5, width, true, {0, 0, 4000, 30}},
             {"right handle below the minimum", {0, 0, 40, 30}, -100, 0, 5, width, false, {0, 0, 10, 30}},
             {"bottom handle of a fixed height", {0, 0, 40, 30}, 20, 50, 8, width, true, {0, 0, 60, 30}},
             {"bottom handle of a free height",
              {0, 0, 40, 30},
              20,
              50,
              8,
              {10, 4000, 10, 4000},
              true,
              {0, 0, 60, 80}},
             {"top handle above the maximum",
              {0, 5000, 40, 30},
              0,
              -5000,
              2,
              {10, 4000, 10, 4000},
              true,
              {0, 1030, 40, 4000}},
             {"top left handle",
              {100, 100, 40, 30},
              -20,
              -30,
              1,
              {10, 4000, 10, 4000},
              true,
              {80, 70, 60, 60}},
             {"move snaps onto the grid", {13, 7, 40, 30}, 0, 0, 0, width, true, {10, 10, 40, 30}},
             {"move off the grid without snap", {13, 7, 40, 30}, 6, 4, 0, width, false, {19, 11, 40, 30}}})
        EXPECT_EQ(dragBounds(c.start, c.dx, c.dy, c.mode, c.limits, c.snap), c.expected) << c.name;
}

// The scrolled distance is divided by the zoom and added: 10 + 50 / 2 = 35. The pointer's own
// distance is not divided, so it has to be in canvas pixels already.
TEST(ToolRules, TheMoverOffsetRoundsToTheGridAndFollowsScrolling)
{
    // A box at x 13 dragged by 6 lands on 20; by 4 the offset rounds to 0 and the move snaps it to 10.
    const Limits limits;
    // 6 rounds up to a grid step of 10; 13 + 10 = 23 then snaps to 20.
    const auto by6 = moverOffset({6, 0}, {}, 1.0, true);
    EXPECT_EQ(dragBounds({13, 0, 40, 30}, by6.x, by6.y, 0, limits, true).getX(), 20);
    const auto by4 = moverOffset({4, 3}, {}, 1.0, true);
    EXPECT_EQ(by4, Point<int>(0, 0));
    EXPECT_EQ(dragBounds({13, 0, 40, 30}, by4.x, by4.y, 0, limits, true).getX(), 10);

    // The view scrolled 50 px under the pointer at zoom 2: 25 canvas pixels more.
    EXPECT_EQ(moverOffset({10, 0}, {50, 0}, 2.0, false), Point<int>(35, 0));
}

TEST(ToolRules, APressChoosesItsTool)
{
    struct Case
    {
        const char* name;
        Press press;
        ToolKind tool;
    };
    Press left;
    left.left = true;
    auto with = [left](auto change)
    {
        Press p = left;
        change(p);
        return p;
    };
    // The rows fix which condition wins when several hold: Alt beats the box, the middle button
    // beats an argument field, and an argument field beats the box around it for a left press but
    // not for a right one. With editMode 0 a right press on a box selects instead of opening the
    // menu.
    for (auto& c :
         std::vector<Case>{
             {"empty canvas", left, ToolKind::hover},
             {"a box", with([](Press& p) { p.onModule = true; }), ToolKind::selector},
             {"Alt on a box pans", with([](Press& p) { p.onModule = p.alt = true; }), ToolKind::dragCanvas},
             {"middle button pans",
              with([](Press& p) { p.left = false, p.middle = true, p.onArgument = true; }),
              ToolKind::dragCanvas},
             {"an argument field", with([](Press& p) { p.onArgument = p.onModule = true; }),
              ToolKind::argument},
             {"right on an argument field",
              with([](Press& p) { p.left = false, p.right = p.onArgument = p.onModule = true; }),
              ToolKind::moduleMenu},
             {"right on empty canvas", with([](Press& p) { p.left = false, p.right = true; }),
              ToolKind::graphMenu},
             {"right on a box while locked",
              with([](Press& p) { p.left = false, p.right = p.onModule = true, p.editMode = 0; }),
              ToolKind::selector}})
        EXPECT_EQ(chooseTool(c.press), c.tool) << c.name;
}

TEST(ToolRules, AGesturePassesOnAfterFivePixels)
{
    struct Case
    {
        ToolKind active;
        int distance, editMode;
        ToolKind next;
    };
    // The threshold is inclusive: 4 px leaves hover alone, 5 px starts the lasso. With editMode 0
    // a selector does not become a mover even after 50 px.
    for (auto& c :
         {Case{ToolKind::hover, 4, 1, ToolKind::hover}, Case{ToolKind::hover, 5, 1, ToolKind::lasso},
          Case{ToolKind::argument, 5, 1, ToolKind::lasso}, Case{ToolKind::selector, 5, 1, ToolKind::mover},
          Case{ToolKind::selector, 50, 0, ToolKind::selector},
          Case{ToolKind::dragCanvas, 50, 1, ToolKind::dragCanvas}})
        EXPECT_EQ(toolAfterDrag(c.active, c.distance, c.editMode), c.next)
            << (int)c.active << " " << c.distance;
}

TEST(ToolRules, TheLassoRecomputesFromItsSnapshot)
{
    // 5 is in both sets, 1 only in the snapshot and 9 only under the band, so replacing, adding
    // and removing each give a different result. Starting from the snapshot lets a box that leaves
    // the band regain its earlier state.
    const std::set<int> snapshot{1, 5}, inside{5, 9};
    EXPECT_EQ(lassoSelection(lassoModeFor(false, false), snapshot, inside), (std::set<int>{5, 9}));
    EXPECT_EQ(lassoSelection(lassoModeFor(true, false), snapshot, inside), (std::set<int>{1, 5, 9}));
    EXPECT_EQ(lassoSelection(lassoModeFor(false, true), snapshot, inside), (std::set<int>{1}));
    EXPECT_EQ(lassoSelection(lassoModeFor(true, true), snapshot, inside), (std::set<int>{1, 5, 9}));

    // Dragged back to a zero-sized band: nothing in plain mode, the snapshot with Shift or Ctrl.
    EXPECT_TRUE(lassoRect({40, 40}, {40, 40}).isEmpty());
    EXPECT_EQ(lassoSelection(LassoMode::remove, snapshot, {}), snapshot);
    EXPECT_EQ(lassoRect({50, 10}, {20, 40}), Rectangle<int>(20, 10, 30, 30));
}

TEST(ToolRules, LabelsShowSixtyThreeCharactersWhole)
{
    const juce::String sixtyThree = juce::String::repeatedString("a", 63);
    EXPECT_EQ(labelText(sixtyThree), sixtyThree);
    // Longer text keeps 64 characters and gets three dots, so only the c is lost here. Text of
    // exactly 64 gets the dots as well.
    EXPECT_EQ(labelText(sixtyThree + "bc"), sixtyThree + "b...");
    EXPECT_EQ(labelText(sixtyThree + "b"), sixtyThree + "b...");
}

TEST(ToolRules, ALayerNamingNoMacroOfThePatchShowsTheRoot)
{
    // Level 0 is the root; the flag tells whether the number names an existing macro.
    EXPECT_EQ(levelToShow(7, true), 7);
    EXPECT_EQ(levelToShow(7, false), 0);
    EXPECT_EQ(levelToShow(0, false), 0);
}

TEST(ToolRules, SizeLimitsFollowSnappingAndWhetherTheHeightIsFree)
{
    RackSettings settings;
    struct Case
    {
        bool snap;
        int kindFlags;
        int minWidth, minHeight, maxHeight;
    };
    for (auto& c :
         {Case{true, 0, 10, 30, 30}, Case{false, 0, 1, 30, 30},
          Case{true, modulekind::freeHeight, 10, 10, 4000}, Case{false, modulekind::freeHeight, 1, 1, 4000}})
    {
        // All rows share one settings object, so the flag has to be set before limitsFor reads it.
        // Snapping raises the smallest size from 1 to 10, but a height that is not free stays at
        // 30 either way.
        settings.setSnapToGrid(c.snap);
        const auto limits = limitsFor(settings, c.kindFlags);
        EXPECT_EQ(limits.minWidth, c.minWidth) << c.snap << c.kindFlags;
        EXPECT_EQ(limits.maxWidth, 4000);
        EXPECT_EQ(limits.minHeight, c.minHeight) << c.snap << c.kindFlags;
        EXPECT_EQ(limits.maxHeight, c.maxHeight) << c.snap << c.kindFlags;
    }
}

TEST(ToolRules, ADraggedNodeLinesUpWithinSixPixelsBeforeTheGridTakesIt)
{
    const std::set<int> targets{100, 112};
    struct Case
    {
        int value;
        bool grid;
        int expected;
    };
    const Case cases[] = {
        {100, true, 100}, // on a target
        {105, true, 100}, // within 6 of 100 (112 is 7 away)
        {106, true, 100}, // 6 from both: the lower one
        {118, true, 112}, // within 6 above
        {125, true, 123}, // none near: the grid through the anchor 3
        {125, false, 125},
        {-9, true, -7}, // the grid through 3 below zero truncates towards it
    };
    // Targets win over the grid: 105 goes to 100, although the grid would give 103. At 125 the
    // nearest target is 13 away, so the grid counts from the anchor: 125 - 3 = 122 holds twelve
    // whole steps, and 3 + 120 = 123. For -9 the difference of -12 holds one step, giving 3 - 10 =
    // -7.
    for (const auto& c : cases)
        EXPECT_EQ(rack::tools::snapNode(c.value, targets, 3, c.grid), c.expected) << c.value;
}
