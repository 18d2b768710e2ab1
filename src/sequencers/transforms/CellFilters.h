#pragma once

#include "sequencers/transforms/RowGroup.h"
#include "sequencers/transforms/Transform.h"

#include <map>
#include <memory>
#include <vector>

/**
    Cell filters: what the user's cells become before a transform sees them.
    Every region they add goes in through CellRegionList::add, so no cell is
    repeated and the result stays coalesced. None reads the settings.
*/
namespace transform::cell
{

/**
    The cells widened by the edit scope: 0 unchanged; 1 every region brings
    the other members of the groups that one of its references matches, over
    the same steps; 2 every member of every group over each region's steps.
    Widening adds rows, never steps. The sequencer editor calls it directly for
    group drags.
*/
CellRegionList expandCells(const CellRegionList& cells, int editScope, const RowGroups& groups);

/** expandCells over a sequencer's row groups (borrowed; they outlive every transform). */
class Expand : public CellFilter
{
public:
    explicit Expand(const RowGroups& groups) noexcept : groups(groups) {}
    CellRegionList filter(const CellRegionList& cells, int editScope, int insertMode,
                          const juce::XmlElement* settings) const override;

private:
    const RowGroups& groups;
};

/** Copies each region of a routed row onto every target row; regions of other rows are dropped. */
class Redirect : public CellFilter
{
public:
    /** Replaces the targets of a row already routed. */
    void addRoute(int rowKey, std::vector<int> targets);
    CellRegionList filter(const CellRegionList& cells, int editScope, int insertMode,
                          const juce::XmlElement* settings) const override;

private:
    std::map<int, std::vector<int>> routes;
};

/** The outer filter applied to the inner filter's result. */
class Composition : public CellFilter
{
public:
    Composition(std::unique_ptr<CellFilter> outer, std::unique_ptr<CellFilter> inner);
    ~Composition() override;
    CellRegionList filter(const CellRegionList& cells, int editScope, int insertMode,
                          const juce::XmlElement* settings) const override;

private:
    std::unique_ptr<CellFilter> outer;
    std::unique_ptr<CellFilter> inner;
};

/** The insert filter in insert mode, the overwrite filter otherwise. */
class AddSwitchCellFilter : public CellFilter
{
public:
    AddSwitchCellFilter(std::unique_ptr<CellFilter> overwriteFilter,
                        std::unique_ptr<CellFilter> insertFilter);
    ~AddSwitchCellFilter() override;
    CellRegionList filter(const CellRegionList& cells, int editScope, int insertMode,
                          const juce::XmlElement* settings) const override;

private:
    std::unique_ptr<CellFilter> overwriteFilter;
    std::unique_ptr<CellFilter> insertFilter;
};

} // namespace transform::cell
