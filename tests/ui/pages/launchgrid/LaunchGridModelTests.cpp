#include "LaunchGridRig.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

class LaunchGridModelTest : public LaunchGridTest
{
};

TEST_F(LaunchGridModelTest, CellsFollowTheModelsRowsColumnsAndContents)
{
    auto& c = contents();
    EXPECT_EQ(c.columns.size(), 4u);
    EXPECT_EQ(c.contentWidth, 300);
    EXPECT_EQ(c.contentHeight, 160);
    EXPECT_EQ(c.getCellBounds(2, 12), juce::Rectangle<int>(100, 40, 100, 40));

    auto* pattern = addPatternCell(1, 11);
    model.broadcast();
    auto* cell = c.findCell(1, 11);
    ASSERT_NE(cell, nullptr);
    ASSERT_NE(cell->thumbnail, nullptr);
    EXPECT_EQ(cell->thumbnail->getPattern(), pattern);

    // From a pattern to "stop": the thumbnail is released.
    setCell(1, 11, PlaylistCell::stop);
    model.broadcast();
    EXPECT_EQ(cell->thumbnail, nullptr);
    EXPECT_EQ(c.getCellContent(1, 11), std::make_pair(3, 0));

    // Reordering keeps the column records; removing one deletes it.
    auto* first = c.columns[0].get();
    // Module 11 moves to the end and its record moves with it. The pop_back below therefore
    // removes 11, not 14, and dropping the last row takes cell 3, 12 away although column 12
    // remains.
    std::swap(model.columns[0], model.columns[3]);
    model.broadcast();
    EXPECT_EQ(c.columns[3].get(), first);
    model.columns.pop_back();
    model.rows.pop_back();
    model.broadcast();
    EXPECT_EQ(c.columns.size(), 3u);
    EXPECT_EQ(c.findCell(3, 12), nullptr);
}

TEST_F(LaunchGridModelTest, ADeletedPatternLeavesItsCellWithoutAThumbnailBeforeTheThumbnailGoes)
{
    addPatternCell(1, 11);
    model.broadcast();
    auto* cell = contents().findCell(1, 11);
    ASSERT_NE(cell->thumbnail, nullptr);

    // No broadcast follows: the cell has to let go of its thumbnail as soon as the pattern is
    // removed.
    sequencers[0]->getContainer().removePattern(0);
    EXPECT_EQ(cell->thumbnail, nullptr);
    EXPECT_TRUE(cell->present);
}

TEST_F(LaunchGridModelTest, FocusAndSelectionLeaveRowsAndColumnsTheModelDrops)
{
    // The focus goes to 3, -1, the smallest cell by column. When row 3 disappears the focus is
    // cleared, not passed on to 1, 12, which stays selected.
    grid->setSelectedCells({{3, 11}, {1, 12}, {3, -1}});
    model.rows.pop_back();
    model.broadcast();
    EXPECT_EQ(grid->getSelectedCells(), (std::set<pattern::CellId>{{1, 12}}));
    EXPECT_FALSE(grid->getFocussedCell());
}

TEST_F(LaunchGridModelTest, AnEnabledFlagThatIsNoBooleanShowsTheColumnAsDisabled)
{
    model.brokenEnabled.insert(12);
    model.disabled.insert(13);
    EXPECT_NO_THROW(model.broadcast());
    EXPECT_FALSE(contents().columns[1]->enabled);
    EXPECT_FALSE(contents().columns[2]->enabled);
    EXPECT_TRUE(contents().columns[0]->enabled);
}

TEST_F(LaunchGridModelTest, TheFrameTickRepaintsOnlyPlayingAndQueuedCells)
{
    addPatternCell(1, 11, 0);
    addPatternCell(2, 11, 1);
    model.broadcast();
    sequencers[0]->playing = 1;
    sequencers[0]->next = 0;
    perFrame.callListeners();
    EXPECT_EQ(contents().columns[0]->current, 1);
    EXPECT_EQ(contents().columns[0]->next, 0);
}

} // namespace

} // namespace launchgridtest
