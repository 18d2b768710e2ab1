/*
 * Sends key presses straight to the grid and compares the focus, the selection and the requests
 * its listener recorded as strings. Taking those strings also empties the record, so each check
 * sees only what happened since the last one. In a cell id the row is a scene and the column a
 * module, with column -1 for the scene's header; arrow keys, Return and selection all work on
 * these ids.
 */
#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

const juce::KeyPress leftKey(juce::KeyPress::leftKey), rightKey(juce::KeyPress::rightKey),
    upKey(juce::KeyPress::upKey), downKey(juce::KeyPress::downKey);
const juce::KeyPress shiftLeftKey(juce::KeyPress::leftKey, juce::ModifierKeys::shiftModifier, 0);
const juce::KeyPress returnKey(juce::KeyPress::returnKey);
const juce::KeyPress shiftReturn(juce::KeyPress::returnKey, juce::ModifierKeys::shiftModifier, 0);

juce::KeyPress ctrlKey(char c)
{
    return juce::KeyPress(c, juce::ModifierKeys::commandModifier, 0);
}

using KeyCells = std::set<pattern::CellId>;

class LaunchGridKeyboardTest : public LaunchGridTest
{
};

TEST_F(LaunchGridKeyboardTest, CommandsBecomeRequestsAndCutIsACopyThenADelete)
{
    struct Case
    {
        juce::KeyPress key;
        std::vector<std::string> requests;
    };

    const Case cases[] = {
        {ctrlKey('c'), {"copy"}},
        {ctrlKey('d'), {"duplicate"}},
        {ctrlKey('x'), {"copy", "delete"}},
        {ctrlKey('v'), {"paste"}},
        {juce::KeyPress(juce::KeyPress::deleteKey), {"delete"}},
    };

    for (const auto& c : cases)
    {
        EXPECT_TRUE(grid->keyPressed(c.key));
        EXPECT_EQ(listener.take(), c.requests) << c.key.getTextDescription();
    }
}

TEST_F(LaunchGridKeyboardTest, DeleteInMappingModeGoesToTheMappingsInstead)
{
    addPatternCell(1, 11);
    model.broadcast();
    grid->setFocussedCell(1, 11);
    auto* mapping = mappings.map(controller::makeCellTag(1, 11), 7);
    // Without this check a mapping that was never made would also leave the count at 0, and the
    // test would pass for the wrong reason.
    ASSERT_NE(mapping, nullptr);
    mappings.mapper->setMappingMode(true);
    listener.take();

    EXPECT_TRUE(grid->keyPressed(juce::KeyPress(juce::KeyPress::deleteKey)));
    EXPECT_TRUE(listener.take().empty());
    EXPECT_EQ(mappings.world.mappings->getNumMappings(), 0);
    mappings.mapper->setMappingMode(false);
}

TEST_F(LaunchGridKeyboardTest, SelectAllTakesEveryCellButNoScene)
{
    EXPECT_TRUE(grid->keyPressed(ctrlKey('a')));
    // 3 scenes times 4 columns; the scene headers are not counted.
    EXPECT_EQ(grid->getSelectedCells().size(), 12u);
    EXPECT_EQ(grid->getSelectedCells().count({1, -1}), 0u);
}

TEST_F(LaunchGridKeyboardTest, ReturnLaunchesPatternsStopsAndScenesAndItsReleaseFollowsTheFocus)
{
    addPatternCell(1, 11);
    addPatternCell(2, 12);
    model.broadcast();

    grid->setFocussedCell(1, 11);
    EXPECT_FALSE(grid->keyPressed(shiftReturn));
    EXPECT_TRUE(grid->keyPressed(returnKey));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"pressed 1 11"});

    grid->setFocussedCell(2, 12); // the focus moves while Return is held
    // The argument is true for a key going down and false for a release, so only the second call
    // ends the launch. The release names the cell focussed at that moment, 2 12, not the one that
    // was pressed.
    EXPECT_FALSE(grid->keyStateChanged(true));
    EXPECT_TRUE(grid->keyStateChanged(false));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"released 2 12"});
}

TEST_F(LaunchGridKeyboardTest, ReturnOnContinueOrEmptyCellsIsNotALaunch)
{
    setCell(2, 11, PlaylistCell::continuePlaying);
    model.broadcast();

    grid->setFocussedCell(2, 11);
    EXPECT_FALSE(grid->keyPressed(returnKey));
    // Nothing was put in this cell, so Return is left unhandled, as on the continue cell above.
    // The header in column -1 needs no content to launch.
    grid->setFocussedCell(3, 11);
    EXPECT_FALSE(grid->keyPressed(returnKey));
    grid->setFocussedCell(3, -1);
    EXPECT_TRUE(grid->keyPressed(returnKey));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"pressed 3 -1"});
    EXPECT_TRUE(grid->keyStateChanged(false));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"released 3 -1"});
    EXPECT_FALSE(grid->keyStateChanged(false)); // no longer armed
}

TEST_F(LaunchGridKeyboardTest, ArrowsMoveByOrientationAndShiftExtendsTheSelection)
{
    struct Case
    {
        pattern::CellId from;
        juce::KeyPress key;
        pattern::CellId to;
    };

    // Transposed: rows (scenes) run left to right, columns top to bottom.
    const Case cases[] = {
        {{1, 11}, rightKey, {2, 11}}, {{2, 11}, leftKey, {1, 11}}, {{1, 11}, downKey, {1, 12}},
        {{1, 12}, upKey, {1, 11}},    {{1, 11}, upKey, {1, -1}},    {{1, -1}, downKey, {1, 11}},
        {{3, 11}, rightKey, {3, 11}}, {{1, 14}, downKey, {1, 14}},
    };

    for (const auto& c : cases)
    {
        grid->setSelectedCells({{c.from}});
        EXPECT_TRUE(grid->keyPressed(c.key));
        EXPECT_EQ(grid->getFocussedCell(), c.to) << c.from.row << " " << c.from.column;
        EXPECT_EQ(grid->getSelectedCells(), (KeyCells{c.to}));
    }

    grid->setSelectedCells({{1, 11}});
    grid->keyPressed(juce::KeyPress(juce::KeyPress::rightKey, juce::ModifierKeys::shiftModifier, 0));
    EXPECT_EQ(grid->getSelectedCells(), (KeyCells{{1, 11}, {2, 11}}));
}

TEST_F(LaunchGridKeyboardTest, LeftOfTheFirstSceneLeavesTheGrid)
{
    grid->setSelectedCells({{1, 11}, {2, 11}});
    listener.take();

    // There is no scene left of the first one, so the grid tells its listener instead. With Shift
    // the selection is kept for sharing; without it the selection is cleared, yet the focus stays
    // on 1, 11.
    EXPECT_TRUE(grid->keyPressed(shiftLeftKey));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"before first shared"});
    EXPECT_EQ(grid->getSelectedCells().size(), 2u);

    EXPECT_TRUE(grid->keyPressed(leftKey));
    EXPECT_EQ(listener.take(), std::vector<std::string>{"before first exclusive"});
    EXPECT_TRUE(grid->getSelectedCells().empty());
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(1, 11));
}

TEST_F(LaunchGridKeyboardTest, ArrowsWithoutAFocusStartAtTheFirstSceneHeader)
{
    EXPECT_TRUE(grid->keyPressed(downKey));
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(1, -1));
    EXPECT_FALSE(grid->keyPressed(juce::KeyPress('q')));
}

TEST_F(LaunchGridKeyboardTest, SettingTheSelectionFocusesItsSmallestCell)
{
    // Cells are ordered by column first and then by row, so 5, -1 comes before 3, 7 and 1, 9
    // despite its higher row.
    grid->setSelectedCells({{3, 7}, {1, 9}, {5, -1}});
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(5, -1));

    grid->setSelectedCells({{1, 11}, {2, 11}, {3, 11}});
    grid->setFocussedCell(1, 11);
    EXPECT_EQ(grid->getSelectedCells().size(), 3u); // already focussed: untouched
    // Focussing a different cell shrinks the selection to that cell, and an empty selection takes
    // the focus away too.
    grid->setFocussedCell(2, 11);
    EXPECT_EQ(grid->getSelectedCells(), (KeyCells{{2, 11}}));

    grid->setSelectedCells({});
    EXPECT_FALSE(grid->getFocussedCell());
}

TEST_F(LaunchGridKeyboardTest, AListenerRemovingItselfMidCallIsNotCalledAgainWhileOthersAre)
{
    RecordingListener leaving, staying;
    leaving.removeOnSelection = true;
    grid->addListener(&leaving);
    grid->addListener(&staying);

    // The first change reaches both listeners, and the one that leaves during the call must not
    // make the loop skip the other. The second change reaches only the one that stayed.
    grid->setSelectedCells({{1, 11}});
    grid->setSelectedCells({{2, 11}});
    EXPECT_EQ(leaving.selections, 1);
    EXPECT_EQ(staying.selections, 2);
    // This listener lives on the stack, so it has to be removed before the test returns or the
    // grid would keep a dangling pointer.
    grid->removeListener(&staying);
}

} // namespace

} // namespace launchgridtest
