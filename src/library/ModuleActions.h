#pragma once

#include "patch/cables/CableId.h"
#include "patch/descriptors/TypeId.h"

#include <memory>
#include <set>

class AbstractAction;
class CompoundAction;
class ControllerMappings;
class Patch;

namespace arrange
{
class Lanes;
}

namespace pattern
{
class Playlist;
}

namespace module
{

class Initialiser;
struct Placement;

/**
    Creates one module of the type under the id (from patch::allocateOperatorId)
    inside the macro parentId (0: the top level): at the placement's graph
    position, else at the first free spot from (10, 10); a step sequencer gets a
    name no module has; with onPanel the module shows on the panel moved by
    (panelX, panelY). The given initialiser (may be null) runs first. Builds the
    action only. Message thread.
*/
std::shared_ptr<AbstractAction> makeCreateModuleAction(int newId, operators::TypeId type, Patch& patch,
                                                       int parentId, const Placement& placement,
                                                       std::shared_ptr<const Initialiser> initialiser);

/**
    Deletes the selected modules of the level parentId (ids of other levels are
    ignored) with everything inside them, as one compound: the selected cables
    (in drawn form) and every cable touching a deleted module, the controller
    mappings whose source or sink they own, their lanes, their playlist columns
    with the cell mappings, then the modules, contents before their macro.
    Builds the action only. Message thread.
*/
std::shared_ptr<CompoundAction> makeDeleteModulesAction(Patch& patch, arrange::Lanes& lanes,
                                                        pattern::Playlist& playlist,
                                                        ControllerMappings& mappings, int parentId,
                                                        const std::set<int>& selected,
                                                        const std::set<patch::CableId>& selectedCables);

} // namespace module
