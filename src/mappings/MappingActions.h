#pragma once

#include <memory>

class AbstractAction;
class CompoundAction;
class ControllerMappings;

namespace pattern
{
class Playlist;
}

namespace controller
{

/**
    Removes the mapping at a valid index. The action keeps the mapping's source
    and sink tags, filter settings and enabled flag, and finds the mapping again
    by its tags whenever it is performed, so removals made one after another in
    ascending index order do not disturb each other. Undo makes the mapping
    again (at the end of the collection). Broadcasts through the collection.
    Message thread.
*/
std::shared_ptr<AbstractAction> makeRemoveMappingAction(ControllerMappings& mappings, int index);

/** One removal per mapping whose sink is a launch-grid cell of the column; empty when there is none. */
std::shared_ptr<CompoundAction> makeRemoveCellMappingsAction(ControllerMappings& mappings,
                                                             pattern::Playlist& playlist, int column);

} // namespace controller
