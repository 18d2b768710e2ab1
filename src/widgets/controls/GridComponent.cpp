/*
 * Keeps the cells as bits packed into 32-bit words, row by row, and turns presses and drags into
 * lists of cell changes. The mouse handlers pass to the pointer methods, which locate cells with
 * cellAt, join them with cellsOnLine and hand the result to setCells, which updates the bits,
 * repaints and notifies. Painting and partial repaints both use getCellArea, so they agree on the
 * pixels. The cell size comes from resized and must be renewed whenever the component or the cell
 * counts change.
 */
#include "widgets/controls/GridComponent.h"

#include <boost/math/special_functions/round.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
constexpr int bitsPerWord = 32;

// Rounds halves away from zero, so 2.5 becomes 3.
int roundEdge(float edge)
{
    return (int)boost::math::round(edge);
}
} // namespace

GridComponent::GridComponent()
    : rows(16, Row{std::vector<std::uint32_t>(1, 0u), 16}), numRows(16), numColumns(16)
{
    pointer.reset();
}

void GridComponent::setGridSize(int newRows, int newColumns)
{
    newRows = std::max(0, newRows);
    newColumns = std::max(0, newColumns);

    if (newRows == numRows && newColumns == numColumns)
        return;

    // Rounds up to whole words: 16 columns need one, 33 need two and 0 none.
    const auto words = (size_t)((newColumns + bitsPerWord - 1) / bitsPerWord);

    for (auto& row : rows)
    {
        // The resize must come before the mask, so that back() is the new last word. For 20
        // columns the mask keeps bits 0 to 19; a multiple of 32 is left out because its mask would
        // be 0 and wipe a full word.
        row.words.resize(words, 0u);
        row.columns = newColumns;

        // Cells beyond the new edge must come back off when the grid grows again.
        if (newColumns % bitsPerWord != 0 && !row.words.empty())
            row.words.back() &= (1u << (newColumns % bitsPerWord)) - 1u;
    }

    rows.resize((size_t)newRows, Row{std::vector<std::uint32_t>(words, 0u), newColumns});
    numRows = newRows;
    numColumns = newColumns;
    // The new counts change the cell size, which has to be right before the next paint.
    resized();
    repaint();
}

bool GridComponent::contains(int row, int column) const noexcept
{
    return row >= 0 && row < numRows && column >= 0 && column < numColumns;
}

bool GridComponent::isCellOn(int row, int column) const
{
    if (!contains(row, column))
        return false;

    const auto& words = rows[(size_t)row].words;
    // Column 37, for example, is bit 5 of word 1.
    return ((words[(size_t)(column / bitsPerWord)] >> (column % bitsPerWord)) & 1u) != 0;
}

// Rounds the edges and not the widths, so neighbours share an edge without gap or overlap. With
// 10.4 px cells, column 0 spans 1 to 11 and column 1 spans 11 to 22.
juce::Rectangle<int> GridComponent::getCellArea(int row, int column) const
{
    const auto b = (float)borderWidth;
    const int x0 = roundEdge(b + (float)column * cellWidth),
              x1 = roundEdge(b + (float)(column + 1) * cellWidth);
    const int y0 = roundEdge(b + (float)row * cellHeight), y1 = roundEdge(b + (float)(row + 1) * cellHeight);
    return {x0, y0, x1 - x0, y1 - y0};
}

void GridComponent::setCells(const std::vector<CellChange>& changes, bool notify)
{
    std::vector<CellChange> applied;
    juce::Rectangle<int> dirty;

    // Changes are applied in order and each is compared with the state left by those before it: a
    // repeated change is dropped, while on followed by off for one cell reports both.
    for (const auto& change : changes)
    {
        // Only cells inside the grid exist: anything else would write outside the rows.
        if (!contains(change.row, change.column) || isCellOn(change.row, change.column) == change.on)
            continue;

        auto& word = rows[(size_t)change.row].words[(size_t)(change.column / bitsPerWord)];
        const auto bit = 1u << (change.column % bitsPerWord);
        word = change.on ? (word | bit) : (word & ~bit);
        applied.push_back(change);

        const auto area = getCellArea(change.row, change.column);

        if (!area.isEmpty())
            dirty = dirty.isEmpty() ? area : dirty.getUnion(area);
    }

    if (!dirty.isEmpty())
        repaint(dirty);

    // The bits are already stored, so a listener that reads the grid sees the whole step.
    if (notify)
        listeners.call([this, &applied](Listener& l) { l.gridCellsChanged(*this, applied); });
}

void GridComponent::setColours(juce::Colour border, juce::Colour background, juce::Colour node)
{
    borderColour = border;
    backgroundColour = background;
    nodeColour = node;
    repaint();
}

// The result holds the column in x and the row in y. The cast truncates towards zero, so a point
// on the left border still belongs to column 0: x 0.5 with 10 px cells gives -0.05.
juce::Point<int> GridComponent::cellAt(juce::Point<float> position) const
{
    const auto b = (float)borderWidth;

    // A grid with no room for its cells has none under any point.
    if (!(cellWidth > 0.0f && cellHeight > 0.0f))
        return {-1, -1};

    const auto column = (position.x - b) / cellWidth, row = (position.y - b) / cellHeight;
    // The limit keeps the floats within what an int can hold before the casts.
    const auto limit = (float)std::numeric_limits<int>::max() / 2.0f;
    return {(int)juce::jlimit(-limit, limit, column), (int)juce::jlimit(-limit, limit, row)};
}

// Walks the longer axis one cell at a time, from its smaller coordinate upwards, so the cells may
// come in the reverse of the drag's direction. From row 0, column 0 to row 1, column 3 it gives
// columns 0 and 1 in row 0, then 2 and 3 in row 1.
std::vector<juce::Point<int>> GridComponent::cellsOnLine(int r0, int c0, int r1, int c1) const
{
    std::vector<juce::Point<int>> cells;
    // A vertical line divides by zero and gives an infinite slope; it takes the steep branch,
    // where the step becomes 0 and the column never moves.
    const double slope = (double)(r1 - r0) / (double)(c1 - c0);
    // Starting at one half makes the shorter axis step midway between cells.
    double accumulator = 0.5, threshold = 1.0;
    const int direction = slope > 0 ? 1 : -1;

    auto collect = [this, &cells](int row, int column)
    {
        if (contains(row, column))
            cells.push_back({column, row});
    };

    if (slope < -1.0 || slope > 1.0)
    {
        const double step = 1.0 / std::abs(slope);
        // The start must belong to the end with the smaller row, since the loop counts upwards.
        int column = r0 < r1 ? c0 : c1;

        for (int row = std::min(r0, r1); row <= std::max(r0, r1); ++row)
        {
            collect(row, column);
            accumulator += step;

            if (accumulator >= threshold)
            {
                threshold += 1.0;
                column += direction;
            }
        }
    }
    else
    {
        // A single cell gives NaN and a horizontal line 0: neither ever changes row.
        const double step = std::isnan(slope) ? 0.0 : std::abs(slope);
        int row = c0 < c1 ? r0 : r1;

        for (int column = std::min(c0, c1); column <= std::max(c0, c1); ++column)
        {
            collect(row, column);
            accumulator += step;

            if (accumulator >= threshold)
            {
                threshold += 1.0;
                row += direction;
            }
        }
    }

    return cells;
}

void GridComponent::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(e.source.getIndex(), e.position, e.mods.isLeftButtonDown());
}

void GridComponent::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(e.source.getIndex(), e.position, e.mods.isLeftButtonDown());
}

void GridComponent::mouseUp(const juce::MouseEvent& e)
{
    pointerUp(e.source.getIndex());
}

void GridComponent::pointerDown(int sourceIndex, juce::Point<float> position, bool leftButton)
{
    // beginPress is asked first, so it hears of presses of other buttons too.
    if (!pointer.beginPress(sourceIndex) || !leftButton)
        return;

    const auto cell = cellAt(position);

    if (!contains(cell.y, cell.x))
        return;

    // The first cell decides the whole drag: starting on a cell that is on switches cells off.
    dragValue = !isCellOn(cell.y, cell.x);
    setCells({{cell.y, cell.x, dragValue}}, true);
    lastRow = cell.y;
    lastColumn = cell.x;
    dragging = true;
}

void GridComponent::pointerDrag(int sourceIndex, juce::Point<float> position, bool leftButton)
{
    if (!pointer.isTracked(sourceIndex) || !leftButton || !dragging)
        return;

    const auto cell = cellAt(position);
    std::vector<CellChange> changes;

    // The line includes the last cell again, which setCells normally skips as unchanged. A move
    // within one cell therefore notifies with an empty list.
    for (const auto& c : cellsOnLine(lastRow, lastColumn, cell.y, cell.x))
        changes.push_back({c.y, c.x, dragValue});

    setCells(changes, true);
    // Kept even when outside the grid, so the next line starts where the pointer really was.
    lastRow = cell.y;
    lastColumn = cell.x;
}

void GridComponent::pointerUp(int sourceIndex)
{
    if (pointer.endPress(sourceIndex))
        dragging = false;
}

void GridComponent::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);

    if (!borderColour.isTransparent())
    {
        g.setColour(borderColour);
        g.drawRect(getLocalBounds().toFloat(), (float)borderWidth);
    }

    // One path for all the cells that are on: a single fill is much cheaper than one per cell.
    juce::Path nodes;
    const auto clip = g.getClipBounds();

    for (int row = 0; row < numRows; ++row)
        for (int column = 0; column < numColumns; ++column)
        {
            if (!isCellOn(row, column))
                continue;

            const auto area = getCellArea(row, column);

            if (!area.intersects(clip))
                continue;

            // The half-pixel inset leaves one pixel between neighbours: a 10 px cell at 1 is
            // filled from 1.5 to 10.5.
            nodes.addRoundedRectangle((float)area.getX() + 0.5f, (float)area.getY() + 0.5f,
                                      (float)std::max(0, area.getWidth() - 1),
                                      (float)std::max(0, area.getHeight() - 1), 2.0f);
        }

    g.setColour(nodeColour);
    g.fillPath(nodes);
}

void GridComponent::resized()
{
    const auto b = (float)borderWidth;

    // With no columns or rows the old size stays, which avoids a division by zero.
    if (numColumns > 0)
        cellWidth = ((float)getWidth() - 2.0f * b) / (float)numColumns;

    if (numRows > 0)
        cellHeight = ((float)getHeight() - 2.0f * b) / (float)numRows;
}
