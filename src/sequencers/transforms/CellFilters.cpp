/*
 * Turns one list of cell regions into another before a transform works on it. Filters return a
 * fresh list and leave their input alone, so they can be nested: a composition feeds the inner
 * result to the outer filter with the same scope, mode and settings. The wrapping filters call the
 * ones they own without a null check, so both must be supplied at construction.
 */
#include "sequencers/transforms/CellFilters.h"

#include <algorithm>

namespace transform::cell
{

CellRegionList expandCells(const CellRegionList& cells, int editScope, const RowGroups& groups)
{
    // Starting from a copy keeps the user's own cells in the result even when no group matches.
    CellRegionList result = cells;
    if (editScope == selectedOnly)
        return result;

    // The loop reads cells, not the growing result, so a row brought in by one group does not pull
    // in further groups.
    for (const auto& c : cells.getEntries())
    {
        for (const auto& group : groups)
        {
            if (editScope == withDependencies)
            {
                const bool touched = std::any_of(group.refs.begin(), group.refs.end(),
                                                 [&](const RowRef& ref) { return ref.matches(c); });
                if (!touched)
                    continue;
                // For the region's own row c is added as it stands; its cells are already held, so
                // that row is not widened.
                for (const auto& member : group.refs)
                    result.add(member.rowKey == c.rowKey ? c : member.regionFor(c));
            }
            else
            {
                for (const auto& member : group.refs)
                    result.add(member.regionFor(c));
            }
        }
    }
    return result;
}

CellRegionList Expand::filter(const CellRegionList& cells, int editScope, int, const juce::XmlElement*) const
{
    return expandCells(cells, editScope, groups);
}

void Redirect::addRoute(int rowKey, std::vector<int> targets)
{
    routes[rowKey] = std::move(targets);
}

CellRegionList Redirect::filter(const CellRegionList& cells, int, int, const juce::XmlElement*) const
{
    CellRegionList result;
    for (const auto& c : cells.getEntries())
    {
        const auto route = routes.find(c.rowKey);
        // A row with no route gives no output, and neither does one routed to an empty target
        // list.
        if (route == routes.end())
            continue;
        // With row 3 routed to {5, 6}, a region on row 3 yields the same steps and sub-rows on
        // rows 5 and 6, and none on row 3.
        for (const auto target : route->second)
            result.add({target, c.step, c.subRow, c.numSteps, c.numSubRows});
    }
    return result;
}

Composition::Composition(std::unique_ptr<CellFilter> o, std::unique_ptr<CellFilter> i)
    : outer(std::move(o)), inner(std::move(i))
{
}

Composition::~Composition()
{
    inner.reset();
    outer.reset();
}

CellRegionList Composition::filter(const CellRegionList& cells, int editScope, int insertMode,
                                   const juce::XmlElement* settings) const
{
    return outer->filter(inner->filter(cells, editScope, insertMode, settings), editScope, insertMode,
                         settings);
}

AddSwitchCellFilter::AddSwitchCellFilter(std::unique_ptr<CellFilter> o, std::unique_ptr<CellFilter> i)
    : overwriteFilter(std::move(o)), insertFilter(std::move(i))
{
}

AddSwitchCellFilter::~AddSwitchCellFilter()
{
    insertFilter.reset();
    overwriteFilter.reset();
}

CellRegionList AddSwitchCellFilter::filter(const CellRegionList& cells, int editScope, int insertMode,
                                           const juce::XmlElement* settings) const
{
    // Any mode other than overwrite takes the insert path.
    if (insertMode != overwrite)
        return insertFilter->filter(cells, editScope, insertMode, settings);
    return overwriteFilter->filter(cells, editScope, overwrite, settings);
}

} // namespace transform::cell
