#pragma once

#include <memory>

class AbstractAction;
class CompoundAction;
class ControllerMappings;

namespace controller
{

class Tag;

/**
    The edit that maps a source onto a sink, as the source panes of the new-mapping
    dialog make it: empty when a mapping of that pair exists already, else an add
    with the default filter settings. Message thread.
*/
std::shared_ptr<AbstractAction> makeNewMappingAction(const Tag& source, const Tag& sink,
                                                     ControllerMappings& mappings);

/**
    One removal for every mapping whose sink is a launch-grid cell of the column, in
    list order; not performed. The edits that delete operators or launch-grid columns
    include it. Message thread.
*/
std::shared_ptr<CompoundAction> makeRemoveCellMappingsAction(ControllerMappings& mappings, int column);

/**
    One removal for every mapping whose sink is a launch-grid cell of the row or the
    scene of the row, in list order; not performed. Message thread.
*/
std::shared_ptr<CompoundAction> makeRemoveRowMappingsAction(ControllerMappings& mappings, int row);

} // namespace controller
