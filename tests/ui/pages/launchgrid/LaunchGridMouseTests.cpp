/*
 * Feeds hand-made mouse events straight into the grid's contents component and checks what comes
 * out: selection, focus, lasso, drag label, tooltip, mapping target and the requests noted by the
 * listener. The fixture adds a few cells to the rig's three scenes and four sequencers and leaves
 * sequencers 13 and 14 empty, so lassos can start there. A gesture has to be sent in the order
 * press, drags, release, because each test plays the part of the mouse itself.
 */
#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

using MouseCells = std::set<pattern::CellId>;

/** Scenes run along x (100 pixels each), sequencers along y (40 pixels each). */
juce::Point<int> inCell(int scene, int column, int dx = 50, int dy = 25)
{
    // Scene and column are ids that start at 1 and 11, so they are shifted to zero first. For
    // example inCell(2, 13) is (1 * 100 + 50, 2 * 40 + 25) = (150, 105).
    return {(scene - 1) * 100 + dx, (column - 11) * 40 + dy};
}

class LaunchGridMouseTest : public LaunchGridTest
{
protected:
    // Fills sequencer 11 in each scene and gives sequencer 12 a "continue playing" cell in scene
    // 1. The cells are written straight into the model, so the broadcast has to come last for the
    // grid to hear of them.
    LaunchGridMouseTest()
    {
        for (int scene = 1; scene <= 3; ++scene)
            addPatternCell(scene, 11);
        setCell(1, 12, PlaylistCell::continuePlaying);
        model.broadcast();
    }

    // Sends just the move of a gesture; the press before it and the release after it are up to the
    // test. The start point goes in as the event's mouse-down position, from which the drag
    // distance is measured, so it must match the point that was pressed.
    void drag(juce::Point<int> from, juce::Point<int> to, juce::ModifierKeys mods = leftButton)
    {
        auto& c = contents();
        c.mouseDrag(mouse(c, to, mods, from, true));
    }
};

TEST_F(LaunchGridMouseTest, APlainPressKeepsASelectionForADragAndItsReleaseNarrowsIt)
{
    const MouseCells three{{1, 11}, {2, 11}, {3, 11}};
    grid->setSelectedCells(three);
    auto& c = contents();

    c.mouseDown(mouse(c, inCell(2, 11), leftButton));
    // The press alone moves the focus but must not narrow the selection yet, since it could be the
    // start of a drag of the three cells.
    EXPECT_EQ(grid->getSelectedCells(), three);
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(2, 11));
    c.mouseUp(mouse(c, inCell(2, 11), leftButton));
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{2, 11}}));

    grid->setSelectedCells(three);
    c.mouseDown(mouse(c, inCell(2, 11), leftButton));
    // The x offset goes from the default 50 to 55, a distance of 5. The next move, to 56, makes 6
    // and starts the drag, whose label is the number of selected cells.
    drag(inCell(2, 11), inCell(2, 11, 55), leftButton); // 5 pixels: still a press
    EXPECT_EQ(pattern::lastDragLabel(c), "");
    drag(inCell(2, 11), inCell(2, 11, 56), leftButton);
    EXPECT_EQ(pattern::lastDragLabel(c), "3");
    c.mouseUp(mouse(c, inCell(2, 11, 56), leftButton));
    // The same release that narrowed the selection above leaves it alone here, because a drag came
    // in between.
    EXPECT_EQ(grid->getSelectedCells(), three);
}

TEST_F(LaunchGridMouseTest, ShiftAddsAndCtrlTakesAwayButLeavesTheFocus)
{
    grid->setSelectedCells({{1, 11}});
    click(inCell(2, 11), shiftLeft);
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{1, 11}, {2, 11}}));

    click(inCell(2, 11), ctrlLeft);
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{1, 11}}));
    // Cell (2, 11) has left the selection but is still the one that was clicked last, so focus and
    // selection may differ.
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(2, 11));
}

TEST_F(LaunchGridMouseTest, ALassoStartsAtSixPixelsAndReEvaluatesItsModifiersOnEveryMove)
{
    auto& c = contents();
    const auto start = inCell(1, 13, 10, 10); // an empty cell

    c.mouseDown(mouse(c, start, leftButton));
    // Five pixels are one short of a lasso and six start it; the lasso's corner is then the
    // pressed point, not the point where the threshold was crossed.
    drag(start, start + juce::Point<int>(5, 0));
    EXPECT_EQ(pattern::currentLasso(c), nullptr);
    drag(start, start + juce::Point<int>(6, 0));
    ASSERT_NE(pattern::currentLasso(c), nullptr);
    EXPECT_EQ(pattern::currentLasso(c)->getPosition(), start);
    drag(start, inCell(2, 14, 10, 10));
    // The lasso spans (10, 90) to (110, 130). That reaches into scenes 1 and 2 across and into
    // sequencers 13 (80 to 120) and 14 (120 to 160) down, which makes four cells, although they
    // are empty.
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{1, 13}, {2, 13}, {1, 14}, {2, 14}}));
    c.mouseUp(mouse(c, inCell(2, 14, 10, 10), leftButton));
    EXPECT_EQ(pattern::currentLasso(c), nullptr);

    // Shift keeps what was there before the lasso; shrinking the lasso gives cells back.
    c.mouseDown(mouse(c, inCell(3, 13, 10, 10), shiftLeft));
    // Straight down from (210, 90) to (210, 130), so the lasso has no width and still catches two
    // cells: 4 + 2 = 6. Pulled back to (220, 100) it covers just (3, 13), hence 5.
    drag(inCell(3, 13, 10, 10), inCell(3, 14, 10, 10), shiftLeft);
    EXPECT_EQ(grid->getSelectedCells().size(), 6u);
    drag(inCell(3, 13, 10, 10), inCell(3, 13, 20, 20), shiftLeft);
    EXPECT_EQ(grid->getSelectedCells().size(), 5u);
    c.mouseUp(mouse(c, inCell(3, 13, 20, 20), shiftLeft));

    // Ctrl takes the lassoed cells away from the selection as it was.
    c.mouseDown(mouse(c, inCell(1, 13, 10, 10), ctrlLeft));
    drag(inCell(1, 13, 10, 10), inCell(1, 14, 10, 10), ctrlLeft);
    EXPECT_EQ(grid->getSelectedCells().count({1, 13}), 0u);
    EXPECT_EQ(grid->getSelectedCells().count({1, 14}), 0u);
    c.mouseUp(mouse(c, inCell(1, 14, 10, 10), ctrlLeft));
}

TEST_F(LaunchGridMouseTest, ALassoTouchingACellOnItsEdgeSelectsIt)
{
    auto& c = contents();
    const auto start = juce::Point<int>(100, 90); // the left edge of scene 2, inside sequencer 13
    c.mouseDown(mouse(c, start, leftButton));
    drag(start, juce::Point<int>(140, 110));
    // Scene 1 spans x from 0 to 100, so a lasso starting at 100 merely touches its right edge, and
    // that is enough to select (1, 13) as well.
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{1, 13}, {2, 13}}));
    c.mouseUp(mouse(c, juce::Point<int>(140, 110), leftButton));
}

TEST_F(LaunchGridMouseTest, APressOnTheVoidClearsFocusAndSelectionAndOpensNoMenu)
{
    grid->setSelectedCells({{1, 11}});
    listener.take();
    // Four sequencers of 40 pixels end at y = 160, so y = 180 is below the last cell but still
    // inside the 220 pixel high grid.
    click({50, 180}, rightButton);
    EXPECT_FALSE(grid->getFocussedCell());
    EXPECT_TRUE(grid->getSelectedCells().empty());
    EXPECT_TRUE(listener.take().empty());
}

TEST_F(LaunchGridMouseTest, TheIconLaunchesOnPressAndReleasesOnReleaseButARightPressOnlyAsksForTheMenu)
{
    listener.take();
    // Offset (8, 8) lies on the icon in the cell's top left corner. Comparing the whole list also
    // shows that no other request, such as a menu, was sent; focus lines are left out by take().
    click(inCell(2, 11, 8, 8), leftButton);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"pressed 2 11", "released 2 11"}));

    click(inCell(3, 11, 8, 8), rightButton);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"menu 3 11"}));

    // This cell is empty and the point is away from the icon: the menu request depends on neither.
    click(inCell(1, 13), rightButton);
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"menu 1 13"}));
}

TEST_F(LaunchGridMouseTest, TooltipsNameWhatTheIconDoesWithItsKeys)
{
    auto& c = contents();
    // The probes pin down the icon's area: offsets (2, 4) and (16, 18) are on it, while (17, 4) is
    // one pixel too far right and gives no tooltip.
    c.mouseMove(mouse(c, inCell(1, 11, 2, 4)));
    EXPECT_EQ(c.getTooltip(), keyboard::appendKeyDescription("Play this pattern", mappings.shortcuts,
                                                             "edit--activate"));
    EXPECT_TRUE(c.getTooltip().startsWith("Play this pattern\n\n%SMALL%"));

    c.mouseMove(mouse(c, inCell(1, 12, 16, 18)));
    EXPECT_TRUE(c.getTooltip().startsWith("Continue playing the currently playing pattern in this sequencer"));

    c.mouseMove(mouse(c, inCell(1, 11, 17, 4)));
    EXPECT_EQ(c.getTooltip(), "");
    // On the icon's spot, but the cell is empty, so there is nothing to describe.
    c.mouseMove(mouse(c, inCell(1, 13, 8, 8)));
    EXPECT_EQ(c.getTooltip(), "");
}

TEST_F(LaunchGridMouseTest, DragBadgesNameASingleCellOrCountSeveral)
{
    auto& c = contents();
    c.mouseDown(mouse(c, inCell(1, 12), leftButton));
    // From offset 50 to 60 is 10 pixels, well past the drag threshold. One cell is dragged, so the
    // label tells its kind instead of a count.
    drag(inCell(1, 12), inCell(1, 12, 60));
    EXPECT_EQ(pattern::lastDragLabel(c), "continue");
    c.mouseUp(mouse(c, inCell(1, 12, 60), leftButton));

    grid->setSelectedCells({{1, 11}, {2, 11}, {3, 11}, {1, 12}});
    c.mouseDown(mouse(c, inCell(1, 11), leftButton));
    drag(inCell(1, 11), inCell(1, 11, 60));
    EXPECT_EQ(pattern::lastDragLabel(c), "4");
    c.mouseUp(mouse(c, inCell(1, 11, 60), leftButton));
}

TEST_F(LaunchGridMouseTest, InMappingModeAPressPicksTheTargetAndNothingElseHappens)
{
    auto& c = contents();
    // While mapping mode is on, a click on the icon may select, focus and set the target, but must
    // not launch. The same double click is sent again after the mode is switched off, to show that
    // the mode alone held it back.
    mappings.mapper->setMappingMode(true);
    c.mouseMove(mouse(c, inCell(1, 11, 8, 8)));
    EXPECT_EQ(c.getTooltip(), "");

    listener.take();
    click(inCell(2, 11, 8, 8), leftButton);
    EXPECT_EQ(grid->getSelectedCells(), (MouseCells{{2, 11}}));
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(2, 11));
    EXPECT_TRUE(mappings.local->getTarget() == controller::makeCellTag(2, 11));
    c.mouseDoubleClick(mouse(c, inCell(2, 11), leftButton, std::nullopt, false, 2));
    // Covers both the click and the double click, since the list was last emptied before the
    // click.
    EXPECT_TRUE(listener.take().empty());
    mappings.mapper->setMappingMode(false);

    c.mouseDoubleClick(mouse(c, inCell(2, 11), leftButton, std::nullopt, false, 2));
    EXPECT_EQ(listener.take(), (std::vector<std::string>{"activated 2 11"}));
}

} // namespace

} // namespace launchgridtest
