/*
 * Works out new selections and removes selected steps. Select and invert share selectAll, which
 * turns each touched row into a rectangle over its whole extent. The switch passes its arguments
 * on unchanged to one of the two functions it owns. Removal packs the kept steps toward the start
 * within the row itself and returns an empty selection.
 */
#include "sequencers/transforms/SelectionTransforms.h"

#include <algorithm>

namespace transform
{

namespace
{
CellRegionList selectAll(const CellRegionList& cells, const std::vector<TransformItem>& items)
{
    CellRegionList result;
    for (const auto& cell : cells.getEntries())
    {
        // Only the row key counts here; a cell whose row has no item adds nothing to the result.
        const auto item = std::find_if(items.begin(), items.end(),
                                       [&](const TransformItem& i) { return i.rowKey == cell.rowKey; });
        if (item == items.end())
            continue;
        if (item->kind == TransformItem::gridRow && item->grid != nullptr)
            result.add({cell.rowKey, 0, 0, item->grid->getNumSteps(), item->grid->getNumRows()});
        else if (item->kind == TransformItem::valueRow && item->values != nullptr)
            result.add({cell.rowKey, 0, 0, item->values->getNumSteps(), 1});
    }
    return result;
}
} // namespace

TransformResult SelectAllFunc::apply(const CellRegionList&, const CellRegionList& cells,
                                     std::vector<TransformItem>& items, int, int, juce::String&,
                                     const juce::XmlElement*) const
{
    return {true, selectAll(cells, items)};
}

TransformResult DeselectFunc::apply(const CellRegionList&, const CellRegionList&, std::vector<TransformItem>&,
                                    int, int, juce::String&, const juce::XmlElement*) const
{
    return {true, {}};
}

TransformResult InvertSelectionFunc::apply(const CellRegionList& unfiltered, const CellRegionList& cells,
                                           std::vector<TransformItem>& items, int, int, juce::String&,
                                           const juce::XmlElement*) const
{
    auto result = selectAll(cells, items);
    // The rows come from the filtered cells, but the unfiltered selection is taken away, so
    // selected cells that the filter dropped do not turn up in the inverse.
    result.subtractAll(unfiltered);
    return {true, result};
}

// Takes ownership of both functions; apply dereferences whichever the mode picks, so neither may
// be null.
AddSwitchTransformFunction::AddSwitchTransformFunction(std::unique_ptr<TransformFunction> o,
                                                       std::unique_ptr<TransformFunction> i)
    : overwriteFunction(std::move(o)), insertFunction(std::move(i))
{
}

AddSwitchTransformFunction::~AddSwitchTransformFunction()
{
    // The insert function goes first, the same order in which the members would be destroyed by
    // themselves.
    insertFunction.reset();
    overwriteFunction.reset();
}

TransformResult AddSwitchTransformFunction::apply(const CellRegionList& unfiltered,
                                                  const CellRegionList& cells,
                                                  std::vector<TransformItem>& items, int editScope,
                                                  int insertMode, juce::String& clipboard,
                                                  const juce::XmlElement* settings) const
{
    auto& f = insertMode != overwrite ? *insertFunction : *overwriteFunction;
    return f.apply(unfiltered, cells, items, editScope, insertMode, clipboard, settings);
}

TransformResult RemoveColumnsFunc::apply(const CellRegionList&, const CellRegionList& cells,
                                         std::vector<TransformItem>& items, int, int, juce::String&,
                                         const juce::XmlElement*) const
{
    for (auto& item : items)
    {
        if (item.kind == TransformItem::valueRow && item.values != nullptr)
        {
            auto& values = *item.values;
            const int n = values.getNumSteps();
            // The write index never runs ahead of the read index, so the row can be packed in
            // place. Values 1 2 3 4 5 with steps 1 and 2 covered become 1 4 5, and the last two
            // steps get the default.
            int write = 0;
            for (int read = 0; read < n; ++read)
                if (!cells.contains(item.rowKey, read, 0).found)
                    values.set(write++, values.get(read));
            for (; write < n; ++write)
                values.set(write, item.defaultValue);
        }
        else if (item.kind == TransformItem::gridRow && item.grid != nullptr)
        {
            auto& grid = *item.grid;
            const int n = grid.getNumSteps();
            // Each sub-row is packed on its own, so a cell covering only some sub-rows shifts
            // those and leaves the rest where they are.
            for (int r = 0; r < grid.getNumRows(); ++r)
            {
                int write = 0;
                for (int read = 0; read < n; ++read)
                    if (!cells.contains(item.rowKey, read, r).found)
                        grid.set(r, write++, grid.get(r, read));
                for (; write < n; ++write)
                    grid.set(r, write, false);
            }
        }
    }
    return {true, {}};
}

std::vector<int> AllItems::filter(const std::vector<int>&) const
{
    // The argument is ignored. A row key is repeated for each reference to it, for instance when
    // several groups refer to sub-rows of one grid.
    std::vector<int> keys;
    for (const auto& group : groups)
        for (const auto& ref : group.refs)
            keys.push_back(ref.rowKey);
    return keys;
}

} // namespace transform
