/*
 * Checks arrow keys in a grid that is not transposed, where up and down change the row and left
 * and right change the column. Each case sets a selected cell, sends one key and compares the
 * focussed cell and the size of the selection.
 */
#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

/** A pattern pane's orientation: rows top to bottom, one column per sequencer, no scene bar. */
class UntransposedKeyboardTest : public LaunchGridTest
{
protected:
    UntransposedKeyboardTest() : LaunchGridTest(false, false, 0) {}
};

TEST_F(UntransposedKeyboardTest, ArrowsMoveRowsVerticallyAndColumnsHorizontally)
{
    struct Case
    {
        pattern::CellId from;
        int keyCode;
        bool shift;
        pattern::CellId to;
        // Without shift the selection moves along and stays at one cell; with shift it grows to
        // hold both start and end. At the last row shift and down have nowhere to go, so one cell
        // remains.
        size_t selected;
    };

    const Case cases[] = {
        {{1, 11}, juce::KeyPress::downKey, false, {2, 11}, 1},
        {{2, 11}, juce::KeyPress::upKey, false, {1, 11}, 1},
        {{1, 11}, juce::KeyPress::rightKey, false, {1, 12}, 1},
        {{1, 12}, juce::KeyPress::leftKey, false, {1, 11}, 1},
        {{1, 11}, juce::KeyPress::leftKey, false, {1, 11}, 1}, // no scene bar to go to
        {{3, 14}, juce::KeyPress::downKey, true, {3, 14}, 1},
        {{2, 11}, juce::KeyPress::downKey, true, {3, 11}, 2},
        {{1, 11}, juce::KeyPress::rightKey, true, {1, 12}, 2},
    };

    for (const auto& c : cases)
    {
        // The selected cell is also where the arrow starts from, so no separate focus call is
        // needed.
        grid->setSelectedCells({c.from});
        const juce::KeyPress key(c.keyCode, c.shift ? juce::ModifierKeys::shiftModifier : 0, 0);
        // The key counts as handled even where the focus cannot move, as with left from the first
        // column.
        EXPECT_TRUE(grid->keyPressed(key));
        EXPECT_EQ(grid->getFocussedCell(), c.to) << c.from.row << " " << c.from.column << " " << c.keyCode;
        EXPECT_EQ(grid->getSelectedCells().size(), c.selected);
    }
}

TEST_F(UntransposedKeyboardTest, UpFromTheFirstRowLeavesTheGridAndArrowsWithoutFocusStartAtTheFirstCell)
{
    // Nothing has the focus yet, so the arrow goes to the first cell instead of stepping right
    // from it to column 12.
    EXPECT_TRUE(grid->keyPressed(juce::KeyPress(juce::KeyPress::rightKey)));
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(1, 11));

    listener.take();
    EXPECT_TRUE(grid->keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    // Leaving upwards is just reported to the listener; the grid keeps its own focus on the first
    // cell.
    EXPECT_EQ(listener.take(), std::vector<std::string>{"before first exclusive"});
    EXPECT_EQ(grid->getFocussedCell(), pattern::CellId(1, 11));
}

} // namespace

} // namespace launchgridtest
