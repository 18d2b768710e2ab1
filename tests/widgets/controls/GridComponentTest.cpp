/*
 * Drives a grid of on and off cells through presses, drags and direct edits, and checks the cells,
 * notifications and repaints that follow. Cells are written as row then column, while points
 * returned by the grid hold the column in x. DrivenGrid turns a cell into the pixel at its centre
 * and reports a pointer there. GridLog keeps each notification as a list of its own, so an empty
 * one still counts.
 */
#include "GuiFixture.h"

#include "widgets/controls/GridComponent.h"

#include <set>
#include <utility>
#include <vector>

namespace
{
constexpr int gridMouse = 0;
constexpr int gridPen = 1;

using Cell = std::pair<int, int>;

/** Drives the grid per source index. */
struct DrivenGrid : GridComponent
{
    void press(int source, Cell cell, bool left = true) { pointerDown(source, centreOf(cell), left); }
    void drag(int source, Cell cell, bool left = true) { pointerDrag(source, centreOf(cell), left); }
    void release(int source) { pointerUp(source); }

    // 16 cells of 10 pixels inside the 1-pixel border.
    static juce::Point<float> centreOf(Cell cell)
    {
        // Row 1, column 3 gives x = 1 + 30 + 5 = 36 and y = 16. Cells beyond the grid work too:
        // column 20 gives x = 206, outside the 162 pixels.
        return {1.0f + (float)cell.second * 10.0f + 5.0f, 1.0f + (float)cell.first * 10.0f + 5.0f};
    }
};

struct GridLog : GridComponent::Listener
{
    std::vector<std::vector<GridComponent::CellChange>> calls;
    void gridCellsChanged(GridComponent&, const std::vector<GridComponent::CellChange>& changes) override
    {
        calls.push_back(changes);
    }
};

std::set<Cell> cellsOn(const GridComponent& grid)
{
    std::set<Cell> on;
    for (int r = 0; r < grid.getNumRows(); ++r)
        for (int c = 0; c < grid.getNumColumns(); ++c)
            if (grid.isCellOn(r, c))
                on.insert({r, c});
    return on;
}

struct GridFixture : GuiFixture
{
    GridFixture()
    {
        grid.setSize(162, 162);
        grid.addListener(&log);
    }

    DrivenGrid grid;
    GridLog log;
};
} // namespace

using GridCells = GridFixture;

TEST_F(GridCells, APressTogglesACellAndTheDragPaintsTheSameState)
{
    grid.press(gridMouse, {1, 1});
    EXPECT_TRUE(grid.isCellOn(1, 1));
    grid.drag(gridMouse, {1, 3});
    grid.release(gridMouse);
    EXPECT_EQ(cellsOn(grid), (std::set<Cell>{{1, 1}, {1, 2}, {1, 3}}));

    // The stroke takes its state from the first cell: (1, 2) is on, so the drag switches off
    // columns 2 to 5, and 4 and 5 simply stay off.
    grid.press(gridMouse, {1, 2});
    grid.drag(gridMouse, {1, 5});
    grid.release(gridMouse);
    EXPECT_EQ(cellsOn(grid), (std::set<Cell>{{1, 1}})) << "pressing an on cell clears along the drag";
}

TEST_F(GridCells, AFastDragWalksTheLineBetweenItsCells)
{
    grid.press(gridMouse, {0, 0});
    grid.drag(gridMouse, {2, 8});

    // The row rises by 2 / 8 = 0.25 per column and halves round up, so column 2 (0.5) falls in row
    // 1 and column 6 (1.5) in row 2.
    const std::vector<GridComponent::CellChange> walked{{0, 0, true}, {0, 1, true}, {1, 2, true},
                                                        {1, 3, true}, {1, 4, true}, {1, 5, true},
                                                        {2, 6, true}, {2, 7, true}, {2, 8, true}};
    ASSERT_EQ(log.calls.size(), 2u);
    std::vector<GridComponent::CellChange> expectedApplied(walked.begin() + 1, walked.end());
    EXPECT_EQ(log.calls[1], expectedApplied) << "(0, 0) was already on from the press";
    EXPECT_EQ(cellsOn(grid).size(), 9u);

    // Rows are the longer axis here, and the result starts with the cell that was passed last.
    const auto steep = grid.cellsOnLine(8, 2, 0, 0);
    EXPECT_EQ(steep.size(), 9u);
    EXPECT_EQ(steep.front(), juce::Point<int>(0, 0));
    EXPECT_EQ(steep.back(), juce::Point<int>(2, 8)) << "column 2 at row 8";
}

TEST_F(GridCells, ADragThatLeavesTheGridSetsOnlyTheCellsInside)
{
    grid.press(gridMouse, {0, 14});
    grid.drag(gridMouse, {0, 20});
    grid.drag(gridMouse, {0, 15});
    EXPECT_EQ(cellsOn(grid), (std::set<Cell>{{0, 14}, {0, 15}}));

    grid.release(gridMouse);
    grid.press(gridMouse, {0, 16});
    EXPECT_EQ(log.calls.size(), 3u) << "a press beyond the last column does nothing";
}

TEST_F(GridCells, CellsOutsideTheGridAreSkippedBySetCells)
{
    grid.setCells({{16, 0, true}, {-1, 3, true}, {0, 16, true}, {0, -1, true}, {1000000, 1000000, true}},
                  true);
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(log.calls[0].empty());
    EXPECT_TRUE(cellsOn(grid).empty());
    EXPECT_FALSE(grid.isCellOn(16, 0));
}

TEST_F(GridCells, ShrinkingAndGrowingBackLeavesTheDroppedColumnsOff)
{
    for (int c = 0; c < 16; ++c)
        grid.setCells({{3, c, true}}, false);

    grid.setGridSize(16, 10);
    grid.setGridSize(16, 16);

    for (int c = 0; c < 16; ++c)
        EXPECT_EQ(grid.isCellOn(3, c), c < 10) << c;
    EXPECT_TRUE(log.calls.empty()) << "resizing notifies nobody";

    grid.setGridSize(2, 40);
    grid.setCells({{1, 39, true}}, false);
    grid.setGridSize(2, 33);
    grid.setGridSize(2, 40);
    EXPECT_FALSE(grid.isCellOn(1, 39));
}

TEST_F(GridCells, TheLeftBorderPixelIsColumnZero)
{
    // (0 - 1) / 10 has to end at 0, as it does with truncation; rounding down would give -1. Pixel
    // 161 gives 16, one past the last column.
    EXPECT_EQ(grid.cellAt({0.0f, 0.0f}), juce::Point<int>(0, 0));
    EXPECT_EQ(grid.cellAt({161.0f, 50.0f}).x, 16);
}

TEST_F(GridCells, ASecondPointerIsIgnoredUntilTheFirstIsReleased)
{
    grid.press(gridMouse, {0, 0});
    grid.press(gridPen, {5, 5});
    grid.drag(gridPen, {5, 8});
    // The pen's release must not end the mouse's stroke, or the drag below would paint nothing.
    grid.release(gridPen);
    grid.drag(gridMouse, {0, 1});
    EXPECT_EQ(cellsOn(grid), (std::set<Cell>{{0, 0}, {0, 1}}));
}

/** Records the areas the component asks to repaint, with no window and no painting involved. */
struct RepaintRecorder : juce::CachedComponentImage
{
    std::vector<juce::Rectangle<int>>* areas = nullptr;
    void paint(juce::Graphics&) override {}
    bool invalidateAll() override
    {
        // The impossible rectangle marks a request for the whole component. Returning false stops
        // the request here, so it does not travel on to a parent.
        areas->push_back({-1, -1, -1, -1});
        return false;
    }
    bool invalidate(const juce::Rectangle<int>& area) override
    {
        areas->push_back(area);
        return false;
    }
    void releaseResources() override {}
};

TEST_F(GridCells, AnUnchangedCellNotifiesWithoutARepaintAndAChangeRepaintsOnlyItsCell)
{
    std::vector<juce::Rectangle<int>> repainted;
    auto* recorder = new RepaintRecorder();
    recorder->areas = &repainted;
    // Repaint requests of an invisible component are dropped, so without this the list would stay
    // empty whatever changed.
    grid.setVisible(true);
    grid.setCachedComponentImage(recorder);
    repainted.clear();

    grid.setCells({{2, 2, false}}, true);
    EXPECT_TRUE(repainted.empty());
    ASSERT_EQ(log.calls.size(), 1u);
    EXPECT_TRUE(log.calls[0].empty());

    grid.setCells({{2, 2, true}, {2, 3, true}}, true);
    // Two neighbouring cells are merged into one area: x = 1 + 2 * 10 = 21, and twice the width of
    // 10.
    EXPECT_EQ(repainted, std::vector<juce::Rectangle<int>>{juce::Rectangle<int>(21, 21, 20, 10)});
    EXPECT_EQ(grid.getCellArea(2, 2), juce::Rectangle<int>(21, 21, 10, 10));
    // The grid owns the recorder and outlives this test body, while the vector does not, so the
    // recorder has to go before the vector it points to.
    grid.setCachedComponentImage(nullptr);
}
