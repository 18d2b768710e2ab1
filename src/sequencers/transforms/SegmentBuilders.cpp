/*
 * Picks the kind of drag segment for a region from its row key, and decides from the focus row
 * what the vertical drag changes in it. Rows without a case of their own fall through to a plain
 * row segment. Regions that come only from widening arrive with selected false.
 */
#include "sequencers/transforms/SegmentBuilders.h"

#include "sequencers/RowIds.h"

#include <algorithm>
#include <iterator>

namespace transform
{

namespace
{
std::unique_ptr<GroupEdit::Segment> rowSegment(int focusRowKey, const CellRegion& region, bool selected)
{
    // A region from widening follows sideways but keeps its values, even on the focus row.
    return std::make_unique<RowSegment>(region, selected, selected && region.rowKey == focusRowKey);
}

bool isOneOf(const RowId (&keys)[8], int key)
{
    return std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
}
} // namespace

std::unique_ptr<GroupEdit::Segment> SegmentBuilderImpl::make(int focusRowKey, const CellRegion& region,
                                                             bool selected) const
{
    return rowSegment(focusRowKey, region, selected);
}

std::unique_ptr<GroupEdit::Segment> PolySeqSegmentBuilder::make(int focusRowKey, const CellRegion& region,
                                                                bool selected) const
{
    if (region.rowKey == rowids::pitches)
        return std::make_unique<SimpleGridSegment>(region, selected,
                                                   selected && region.rowKey == focusRowKey);
    return rowSegment(focusRowKey, region, selected);
}

std::unique_ptr<GroupEdit::Segment> GridSeqSegmentBuilder::make(int focusRowKey, const CellRegion& region,
                                                                bool selected) const
{
    const bool onRow = region.rowKey == focusRowKey;
    // The flag leaves out selected, so widened regions of the cells change sub-row together with
    // the selected ones.
    if (region.rowKey == rowids::onCells)
        return std::make_unique<SimpleGridSegment>(region, selected, onRow);

    // The two flags exclude each other: the first needs the drag on the cells, the second on this
    // very row, which is not the cells row here.
    for (const auto* siblings : {&rowids::partVelocityRow, &rowids::partGateRow})
        if (isOneOf(*siblings, region.rowKey))
            return std::make_unique<CompositeRowSegment>(
                region, selected, std::vector<int>(std::begin(*siblings), std::end(*siblings)),
                focusRowKey == rowids::onCells, selected && onRow);

    return rowSegment(focusRowKey, region, selected);
}

} // namespace transform
