/*
 * Rewrites covered steps in the items' working copies. visit() clips a cell region to its row or
 * grid and calls back per position, ValueFunction::apply() asks its subclass for each new value,
 * and InvertFunc computes the mirror itself. Value-row results all go through storeStep(), which
 * keeps byte rows from wrapping. Both apply() methods report success even when no item matched.
 */
#include "sequencers/transforms/ValueTransforms.h"

#include "foundation/text/NumericHelpers.h"
#include "sequencers/transforms/TransformOptions.h"

#include <algorithm>
#include <cmath>

namespace transform
{

namespace
{
// StepValues' byte kinds: 1 signed, 2 unsigned.
constexpr int signedByteKind = 1;
constexpr int unsignedByteKind = 2;

/** Applies f to every covered step or cell of the region in the item. */
template <typename RowStep, typename GridCell>
void visit(const TransformItem& item, const CellRegion& cell, RowStep&& rowStep, GridCell&& gridCell)
{
    if (item.kind == TransformItem::valueRow && item.values != nullptr)
    {
        // Clipped at both ends: a region over steps 14 to 19 of a 16-step row touches only 14 and
        // 15.
        const int end = std::min(cell.stepEnd(), item.values->getNumSteps());
        for (int s = std::max(cell.step, 0); s < end; ++s)
            rowStep(s);
    }
    else if (item.kind == TransformItem::gridRow && item.grid != nullptr)
    {
        const int stepEnd = std::min(cell.stepEnd(), item.grid->getNumSteps());
        const int subRowEnd = std::min(cell.subRowEnd(), item.grid->getNumRows());
        for (int r = std::max(cell.subRow, 0); r < subRowEnd; ++r)
            for (int s = std::max(cell.step, 0); s < stepEnd; ++s)
                gridCell(r, s);
    }
}
} // namespace

// The item must have values; visit() guarantees that for its callbacks.
void storeStep(const TransformItem& item, int step, double value)
{
    const int kind = item.values->getKind();
    // Other kinds are stored as computed, and so is NaN, which clamping could not bring into
    // range.
    if ((kind == signedByteKind || kind == unsignedByteKind) && !std::isnan(value))
    {
        const double low = kind == signedByteKind ? -128.0 : 0.0;
        const double high = kind == signedByteKind ? 127.0 : 255.0;
        const double lowest = std::max(low, item.minimum);
        const double highest = std::min(high, item.maximum);
        // In an unsigned row with range 0 to 100, 130 becomes 100. If the row's range misses the
        // byte's entirely, say a minimum of 300 against 255, the bounds cross; std::clamp is
        // undefined for that, so the byte's own range is used.
        value = lowest <= highest ? std::clamp(value, lowest, highest) : std::clamp(value, low, high);
    }
    item.values->set(step, value);
}

TransformResult ValueFunction::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                     std::vector<TransformItem>& items, int, int, juce::String&,
                                     const juce::XmlElement* settings) const
{
    const double operand = readsOperand() ? options::value(settings) : 0.0;

    // Each item whose key matches is edited, and overlapping cells add up: Add with 5 on a step
    // under two cells raises it by 10.
    for (auto& item : items)
        for (const auto& cell : cells.getEntries())
        {
            if (cell.rowKey != item.rowKey)
                continue;
            visit(
                item, cell, [&](int s) { storeStep(item, s, valueFor(item, item.values->get(s), operand)); },
                [&](int r, int s) { item.grid->set(r, s, cellFor(item.grid->get(r, s), operand)); });
        }

    // Returns the caller's cells, so rows added by the filter do not enter the selection.
    return {true, unfiltered};
}

TransformResult InvertFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                  std::vector<TransformItem>& items, int, int, juce::String&,
                                  const juce::XmlElement*) const
{
    for (const auto& cell : cells.getEntries())
    {
        // Stopping at the first match matters because inverting is its own reverse: a second pass
        // over a shared working copy would restore the old state.
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const TransformItem& i) { return i.rowKey == cell.rowKey; });
        if (item == items.end())
            continue;
        visit(
            *item, cell,
            [&](int s)
            {
                const double v = item->values->get(s);
                // With a range of 10 to 50, a step of 20 mirrors to 50 - (20 - 10) = 40, before
                // snapping.
                storeStep(*item, s,
                          snapToInterval(item->maximum - (v - item->minimum), item->minimum, item->maximum,
                                         item->interval));
            },
            [&](int r, int s) { item->grid->set(r, s, !item->grid->get(r, s)); });
    }
    return {true, unfiltered};
}

} // namespace transform
