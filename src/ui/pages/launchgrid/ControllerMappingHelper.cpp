/*
 * Keeps two indexes over the controller mappings, from mapping to cell and from cell to mappings,
 * and turns changes to them into repaints of the cells concerned. The constructor files the
 * mappings that already exist, then the listener callbacks keep the indexes current. A mapping is
 * either in both maps or in neither: track fills them and mappingRemoved empties them. A change of
 * mapping mode repaints the whole contents instead.
 */
#include "ui/pages/launchgrid/ControllerMappingHelper.h"

#include "ui/pages/launchgrid/Contents.h"

#include <algorithm>

namespace pattern
{

ControllerMappingHelper::ControllerMappingHelper(Contents& c, LaunchGrid::Model& m, const juce::String& o,
                                                 controller::LocalMappings& lm)
    : contents(c), model(m), owner(o), mappings(lm)
{
    mappings.addListener(this);

    for (int i = 0; i < mappings.getNumMappings(); ++i)
        if (auto* mapping = mappings.getMapping(i))
            if (auto cell = model.parseTag(mapping->getSinkTag()))
                track(mapping, *cell);

    if (mappings.isMappingMode() != mappingMode)
    {
        mappingMode = !mappingMode;
        contents.repaint();
    }

    updateTarget();
}

ControllerMappingHelper::~ControllerMappingHelper()
{
    for (auto& [mapping, cell] : cellOfMapping)
        mapping->removeEventHandler(this);

    mappings.removeListener(this);
}

// The pointer leads into the map and dies when the cell loses its last mapping, so fetch it afresh
// rather than keep it.
const std::vector<controller::Mapping*>* ControllerMappingHelper::getMappings(const CellId& cell) const
{
    auto found = mappingsOfCell.find(cell);
    return found == mappingsOfCell.end() ? nullptr : &found->second;
}

// Expects a mapping that is not tracked yet: a second call would list it twice under its cell.
void ControllerMappingHelper::track(controller::Mapping* mapping, const CellId& cell)
{
    mapping->addEventHandler(this);
    cellOfMapping[mapping] = cell;
    mappingsOfCell[cell].push_back(mapping);
}

void ControllerMappingHelper::repaintCell(const CellId& cell)
{
    if (auto bounds = contents.getCellBounds(cell.row, cell.column))
    {
        contents.repaint(*bounds);

        if (onCellRepainted)
            onCellRepainted(cell);
    }
}

void ControllerMappingHelper::updateTarget()
{
    const auto now = model.parseTag(mappings.getTarget());

    if (now == target)
        return;

    // The old cell loses its highlight and the new one gains it, so both need a repaint.
    if (target)
        repaintCell(*target);

    target = now;

    if (target)
        repaintCell(*target);
}

void ControllerMappingHelper::mapperChanged()
{
    if (mappings.isMappingMode() != mappingMode)
    {
        mappingMode = !mappingMode;
        contents.repaint();
    }

    updateTarget();
    broadcast();
}

void ControllerMappingHelper::mappingAdded(controller::Mapping* mapping)
{
    if (mapping == nullptr)
        return;

    if (auto cell = model.parseTag(mapping->getSinkTag()))
    {
        track(mapping, *cell);
        repaintCell(*cell);
    }
}

void ControllerMappingHelper::mappingRemoved(controller::Mapping* mapping)
{
    // Goes by the cell noted when the mapping was filed, not by its present tag.
    auto found = cellOfMapping.find(mapping);

    if (found == cellOfMapping.end())
        return;

    // Copied, because erasing the entry destroys the cell that found refers to.
    const auto cell = found->second;
    mapping->removeEventHandler(this);
    cellOfMapping.erase(found);

    auto& list = mappingsOfCell[cell];
    list.erase(std::remove(list.begin(), list.end(), mapping), list.end());

    // An empty list has to go, or getMappings would return an empty vector instead of null.
    if (list.empty())
        mappingsOfCell.erase(cell);

    repaintCell(cell);
}

void ControllerMappingHelper::mappingChanged(controller::Mapping& mapping)
{
    if (auto found = cellOfMapping.find(&mapping); found != cellOfMapping.end())
        repaintCell(found->second);
}

void ControllerMappingHelper::enablementChanged(controller::Mapping& mapping)
{
    mappingChanged(mapping);
}

} // namespace pattern
