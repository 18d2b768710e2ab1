/*
 * Builds references to rows, grids and grid sub-rows, and relates them to cell regions. The kind
 * decides how the index is read, so a change to that reading in one method has to be made in the
 * others too.
 */
#include "sequencers/transforms/RowGroup.h"

#include <algorithm>
#include <tuple>

namespace transform
{

RowRef RowRef::valueRow(std::int32_t rowKey, const juce::String& category)
{
    return {rowKind, rowKey, 0, category};
}

RowRef RowRef::grid(std::int32_t rowKey, const juce::String& category, std::int32_t numSubRows)
{
    return {gridKind, rowKey, numSubRows, category};
}

RowRef RowRef::gridSubRow(std::int32_t rowKey, const juce::String& category, std::int32_t subRow)
{
    return {subRowKind, rowKey, subRow, category};
}

bool RowRef::matches(const CellRegion& region) const noexcept
{
    if (rowKey != region.rowKey)
        return false;
    if (kind == subRowKind)
        return index >= region.subRow && index < region.subRowEnd();
    return true;
}

CellRegion RowRef::regionFor(const CellRegion& cells) const noexcept
{
    // Steps come from the cells, sub-rows from the reference: a grid with index 8 gives sub-rows 0
    // to 7, sub-row 3 gives 3 alone.
    return {rowKey, cells.step, kind == subRowKind ? index : 0, cells.numSteps, kind == gridKind ? index : 1};
}

CellRegion RowRef::clippedRegionFor(const CellRegion& cells) const noexcept
{
    if (kind != gridKind)
        return regionFor(cells);
    return {rowKey, cells.step, std::max(cells.subRow, 0), cells.numSteps, std::min(cells.numSubRows, index)};
}

bool RowRef::operator<(const RowRef& other) const noexcept
{
    // Covers all four fields, so a std::set drops a reference only when an equal one is already in
    // it.
    if (std::tie(kind, rowKey, index) != std::tie(other.kind, other.rowKey, other.index))
        return std::tie(kind, rowKey, index) < std::tie(other.kind, other.rowKey, other.index);
    return category < other.category;
}

} // namespace transform
