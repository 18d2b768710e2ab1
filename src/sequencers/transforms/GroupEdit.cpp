/*
 * Drags a group of blocks across value rows and grids while keeping the original data at hand.
 * Rows and grids are held as a saved and a working copy; segments read from the saved one and
 * write to the working one, so repeated moves never build on each other. A move limits the offset
 * and delta, restores the cells touched last time, lets the segments write at their new place and
 * returns the cells that may have changed. Rows, grids and segments are added before moving,
 * because segments look up their data through the owner.
 */
#include "sequencers/transforms/GroupEdit.h"

#include "foundation/text/NumericHelpers.h"

#include <algorithm>
#include <cmath>

namespace transform
{

namespace
{
CellRegionList single(const CellRegion& region)
{
    return CellRegionList{region};
}

bool insideRow(const StepValues& values, int step) noexcept
{
    return step >= 0 && step < values.getNumSteps();
}

// Gives -1 for a key not in the list, which the row-moving segment takes as having no place to
// move from.
int indexIn(const std::vector<int>& keys, int key)
{
    const auto found = std::find(keys.begin(), keys.end(), key);
    return found != keys.end() ? static_cast<int>(found - keys.begin()) : -1;
}

bool insideGrid(const GridBits& bits, int row, int step) noexcept
{
    return row >= 0 && row < bits.getNumRows() && step >= 0 && step < bits.getNumSteps();
}
} // namespace

GroupEdit::~GroupEdit() = default;

void GroupEdit::addRow(int rowKey, const StepValues& values, double minimum, double maximum, double interval,
                       double defaultValue)
{
    // The values are passed twice so that the saved and working copies start equal.
    rows.push_back({rowKey, values, values, minimum, maximum, interval, defaultValue});
}

void GroupEdit::addGrid(int rowKey, const GridBits& bits, int lowestSubRow, int highestSubRow)
{
    grids.push_back({rowKey, bits, bits, lowestSubRow, highestSubRow});
}

void GroupEdit::addSegment(std::unique_ptr<Segment> segment)
{
    // Set before the segment is stored, as moving and clamping go through the owner.
    segment->owner = this;
    const auto region = segment->sourceRegion();
    segments.push_back(std::move(segment));
    source.addAll(region);
    // Source cells start out dirty so that the first move already vacates or restores them.
    dirty.addAll(region);

    if (!source.isEmpty())
    {
        // One pair of limits covers all segments, so the group keeps its shape at the edges.
        // Sources over steps 4 to 7 in 16 steps allow offsets from -4 to 8.
        minOffset = -*source.minStep();
        maxOffset = numSteps - *source.endStep();
    }
}

CellRegionList GroupEdit::move(int stepOffset, double valueDelta, int copyMode)
{
    int offset = stepOffset;
    if (minOffset)
        offset = std::max(offset, *minOffset);
    if (maxOffset)
        offset = std::min(offset, *maxOffset);

    double delta = valueDelta;
    // Each segment narrows the delta left by the one before, so the whole group stops at the
    // tightest limit.
    for (const auto& segment : segments)
        delta = segment->clampValueDelta(delta);

    if (hasLast)
    {
        // Compared after clamping, so dragging on beyond a limit counts as no change and returns
        // an empty list.
        if (offset == lastOffset && delta == lastDelta && copyMode == lastCopyMode)
            return {};
        // After a move, dirty holds the target cells but not the vacated source. The source must
        // be added when the mode changes, or it would keep the look of the old mode.
        if (copyMode != lastCopyMode)
            for (const auto& segment : segments)
                dirty.addAll(segment->sourceRegion());
    }

    // Everything is restored before any segment writes; restoring segment by segment could wipe
    // out what another had just written.
    restore(copyMode);

    auto previous = dirty;
    dirty.clear();
    for (const auto& segment : segments)
        dirty.addAll(segment->moveTo(offset, delta));

    // The old and new cells together, so that the places the blocks left are reported as well as
    // those they reached.
    previous.addAll(dirty);
    hasLast = true;
    lastOffset = offset;
    lastDelta = delta;
    lastCopyMode = copyMode;
    return previous;
}

// Puts the dirty cells back to how they look without the moved blocks. In copy mode 0 a source
// cell becomes empty; otherwise the saved content returns. A row key is looked up among the value
// rows first, then among the grids.
void GroupEdit::restore(int copyMode)
{
    for (const auto& r : dirty.getEntries())
    {
        if (auto* row = findRowEntry(r.rowKey))
        {
            for (int s = r.step; s < r.stepEnd(); ++s)
            {
                if (!insideRow(row->working, s))
                    continue;
                // Value rows have only sub-row 0. With source steps 4 to 7 moved by 2, steps 4 and
                // 5 end at the default, while 6 and 7 are overwritten by the block.
                const bool vacate = copyMode == 0 && source.contains(r.rowKey, s, 0).found;
                row->working.set(s, vacate ? row->defaultValue : row->saved.get(s));
            }
        }
        else if (auto* grid = findGridEntry(r.rowKey))
        {
            for (int j = r.subRow; j < r.subRowEnd(); ++j)
                for (int s = r.step; s < r.stepEnd(); ++s)
                {
                    if (!insideGrid(grid->working, j, s))
                        continue;
                    const bool vacate = copyMode == 0 && source.contains(r.rowKey, s, j).found;
                    // A vacated grid cell is cleared; any other takes its saved bit.
                    grid->working.set(j, s, !vacate && grid->saved.get(j, s));
                }
        }
    }
}

void GroupEdit::reset()
{
    // The vacated source cells are restored too: a move leaves them out of dirty.
    auto touched = dirty;
    touched.addAll(source);
    for (const auto& r : touched.getEntries())
    {
        if (auto* row = findRowEntry(r.rowKey))
        {
            for (int s = r.step; s < r.stepEnd(); ++s)
                if (insideRow(row->working, s))
                    row->working.set(s, row->saved.get(s));
        }
        else if (auto* grid = findGridEntry(r.rowKey))
        {
            for (int j = r.subRow; j < r.subRowEnd(); ++j)
                for (int s = r.step; s < r.stepEnd(); ++s)
                    if (insideGrid(grid->working, j, s))
                        grid->working.set(j, s, grid->saved.get(j, s));
        }
    }
    // Back to the state before the first move: the source is dirty, and no last move can make the
    // next one look unchanged.
    dirty = source;
    hasLast = false;
}

CellRegionList GroupEdit::selection() const
{
    CellRegionList result;
    for (const auto& segment : segments)
        result.addAll(segment->selectedRegion());
    return result;
}

// Returns null for an unknown key, which callers must test; with duplicate keys the first entry
// wins.
GroupEdit::RowEntry* GroupEdit::findRowEntry(int rowKey)
{
    for (auto& row : rows)
        if (row.rowKey == rowKey)
            return &row;
    return nullptr;
}

GroupEdit::GridEntry* GroupEdit::findGridEntry(int rowKey)
{
    for (auto& grid : grids)
        if (grid.rowKey == rowKey)
            return &grid;
    return nullptr;
}

StepValues* GroupEdit::findSavedRow(int rowKey)
{
    auto* row = findRowEntry(rowKey);
    return row != nullptr ? &row->saved : nullptr;
}

StepValues* GroupEdit::findWorkingRow(int rowKey)
{
    auto* row = findRowEntry(rowKey);
    return row != nullptr ? &row->working : nullptr;
}

GridBits* GroupEdit::findSavedGrid(int rowKey)
{
    auto* grid = findGridEntry(rowKey);
    return grid != nullptr ? &grid->saved : nullptr;
}

GridBits* GroupEdit::findWorkingGrid(int rowKey)
{
    auto* grid = findGridEntry(rowKey);
    return grid != nullptr ? &grid->working : nullptr;
}

//==============================================================================
RowSegment::RowSegment(const CellRegion& r, bool s, bool v) noexcept
    : region(r), selected(s), currentStep(r.step), valueEdit(v)
{
}

CellRegionList RowSegment::moveTo(int offset, double delta)
{
    currentStep = region.step + offset;
    if (auto* e = owner->findRowEntry(region.rowKey))
        for (int i = 0; i < region.numSteps; ++i)
        {
            const int from = region.step + i;
            const int to = currentStep + i;
            // Cells outside the row are skipped one by one, so a block partly outside still writes
            // the rest.
            if (!insideRow(e->saved, from) || !insideRow(e->working, to))
                continue;
            // The delta is added to the saved value, so it counts from the start of the drag, not
            // from the previous move.
            double v = e->saved.get(from);
            if (valueEdit)
                v = snapToInterval(delta + v, e->minimum, e->maximum, e->interval);
            e->working.set(to, v);
        }
    return single({region.rowKey, currentStep, 0, region.numSteps, 1});
}

CellRegionList RowSegment::selectedRegion() const
{
    return selected ? single({region.rowKey, currentStep, 0, region.numSteps, 1}) : CellRegionList();
}

CellRegionList RowSegment::sourceRegion() const
{
    return single(region);
}

//==============================================================================
CompositeRowSegment::CompositeRowSegment(const CellRegion& r, bool s, std::vector<int> keys, bool move,
                                         bool v)
    : region(r), rowKeys(std::move(keys)), selected(s), rowIndex(indexIn(rowKeys, r.rowKey)),
      currentStep(r.step), currentRowIndex(rowIndex), rowMove(move), valueEdit(v)
{
}

CellRegionList CompositeRowSegment::moveTo(int offset, double delta)
{
    currentStep = region.step + offset;
    // The delta counts rows here, cut towards zero: 1.7 moves one row and -0.6 none. Limiting the
    // index keeps the lookup below within rowKeys.
    if (rowMove && rowIndex >= 0)
        currentRowIndex = juce::jlimit(0, static_cast<int>(rowKeys.size()) - 1,
                                       rowIndex + static_cast<int>(std::trunc(delta)));

    const int targetKey =
        currentRowIndex >= 0 ? rowKeys[static_cast<size_t>(currentRowIndex)] : region.rowKey;
    auto* from = owner->findRowEntry(region.rowKey);
    auto* to = owner->findRowEntry(targetKey);
    if (from != nullptr && to != nullptr)
        for (int i = 0; i < region.numSteps; ++i)
        {
            const int s = region.step + i;
            const int t = currentStep + i;
            if (!insideRow(from->saved, s) || !insideRow(to->working, t))
                continue;
            double v = from->saved.get(s);
            // Uses the range and interval of the target row, which may differ from those of the
            // source row.
            if (valueEdit)
                v = snapToInterval(v + delta, to->minimum, to->maximum, to->interval);
            to->working.set(t, v);
        }
    return single({targetKey, currentStep, 0, region.numSteps, 1});
}

CellRegionList CompositeRowSegment::selectedRegion() const
{
    if (!selected)
        return {};
    const int key = currentRowIndex >= 0 ? rowKeys[static_cast<size_t>(currentRowIndex)] : region.rowKey;
    return single({key, currentStep, 0, region.numSteps, 1});
}

CellRegionList CompositeRowSegment::sourceRegion() const
{
    return single(region);
}

double CompositeRowSegment::clampValueDelta(double x) const
{
    if (!rowMove)
        return x;
    // Keeps the target within the list: index 1 of 5 keys allows -1 to 3.
    x = std::max(x, static_cast<double>(-rowIndex));
    return std::min(x, static_cast<double>(static_cast<int>(rowKeys.size()) - rowIndex - 1));
}

//==============================================================================
SimpleGridSegment::SimpleGridSegment(const CellRegion& r, bool s, bool move) noexcept
    : region(r), selected(s), currentStep(r.step), currentSubRow(r.subRow), subRowMove(move)
{
}

CellRegionList SimpleGridSegment::moveTo(int offset, double delta)
{
    currentStep = region.step + offset;
    auto* g = owner->findGridEntry(region.rowKey);
    if (g != nullptr)
    {
        if (subRowMove)
        {
            const int t = region.subRow + static_cast<int>(std::trunc(delta));
            // The highest sub-row is inclusive, so a block of 3 under a highest of 11 starts at 9
            // at most and fills 9 to 11.
            currentSubRow =
                t < g->lowestSubRow ? g->lowestSubRow : std::min(g->highestSubRow - region.numSubRows + 1, t);
        }
        else
            currentSubRow = region.subRow;

        for (int j = 0; j < region.numSubRows; ++j)
            for (int i = 0; i < region.numSteps; ++i)
            {
                const int fromRow = region.subRow + j, fromStep = region.step + i;
                const int toRow = currentSubRow + j, toStep = currentStep + i;
                // Only set bits are written. Clear cells in the block leave the target as
                // restored, so the block is laid over existing content instead of replacing it.
                if (insideGrid(g->saved, fromRow, fromStep) && insideGrid(g->working, toRow, toStep) &&
                    g->saved.get(fromRow, fromStep))
                    g->working.set(toRow, toStep, true);
            }
    }
    return single({region.rowKey, currentStep, currentSubRow, region.numSteps, region.numSubRows});
}

CellRegionList SimpleGridSegment::selectedRegion() const
{
    return selected ? single({region.rowKey, currentStep, currentSubRow, region.numSteps, region.numSubRows})
                    : CellRegionList();
}

CellRegionList SimpleGridSegment::sourceRegion() const
{
    return single(region);
}

double SimpleGridSegment::clampValueDelta(double x) const
{
    if (!subRowMove)
        return x;
    const auto* g = owner->findGridEntry(region.rowKey);
    // Without a grid there are no bounds to apply, so the delta passes through.
    if (g == nullptr)
        return x;
    // The same bounds as in moveTo, expressed as a delta: sub-rows 0 to 11 and a block of 3 at
    // sub-row 4 allow -4 to 5. Applying them here also holds back the other segments of the group.
    x = std::max(x, static_cast<double>(g->lowestSubRow - region.subRow));
    return std::min(x, static_cast<double>(g->highestSubRow - region.subRow - region.numSubRows + 1));
}

} // namespace transform
