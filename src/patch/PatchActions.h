#pragma once

#include "foundation/undo/AbstractAction.h"
#include "patch/cables/CableConfig.h"
#include "patch/cables/CableId.h"
#include "patch/descriptors/TypeId.h"

#include <juce_graphics/juce_graphics.h>

#include <memory>
#include <set>

class Patch;

namespace module
{
class Initialiser;
}

/*
    The undoable structural edits of the patch. Each names its target by the
    patch and operator ids, never by pointer, so that it keeps working after undo
    and redo have destroyed and re-created operators. Everything an action needs
    to restore is captured when it is made, so the operators it reads must exist
    then. None of the factories performs anything. Message thread.
*/

/** Adds a module; the caller takes the id from Patch::nextFreeId(), the serial is drawn here and kept. */
std::shared_ptr<AbstractAction> makeAddModuleAction(Patch& patch, int id, operators::TypeId type,
                                                    int parentId, int index, int dx, int dy,
                                                    std::shared_ptr<const module::Initialiser> initialiser);

/** Deletes an existing module with everything inside it and the cables still touching them when it
    performs; undo re-creates each with its id, serial, place in its level and saved state, and the cables
    with their routes. */
std::shared_ptr<AbstractAction> makeDeleteModuleAction(Patch& patch, int id);

/** Moves or resizes a module in the graph; successive changes of one module meld. */
std::shared_ptr<AbstractAction> makeSetGraphBoundsAction(Patch& patch, int id, juce::Rectangle<int> oldBounds,
                                                         juce::Rectangle<int> newBounds);

std::shared_ptr<AbstractAction> makeAddCableAction(Patch& patch, const patch::CableId& cable,
                                                   const patch::CableConfig& config);
/** Keeps the cable's present route for undo. */
std::shared_ptr<AbstractAction> makeRemoveCableAction(Patch& patch, const patch::CableId& cable);

std::shared_ptr<AbstractAction> makeRenameModuleAction(Patch& patch, int id, const juce::String& newName);
std::shared_ptr<AbstractAction> makeSetModuleInfoAction(Patch& patch, int id, const juce::String& newText);

/**
    Moves the selected operators of one level, keeping their relative order, to
    the target position of the level's list (0 for the front, the list size for
    the back). Does not notify: wrap it with makeNotifyAction on the patch's
    stacking-order broadcaster.
*/
std::shared_ptr<AbstractAction> makeSetOpsZAction(Patch& patch, const std::set<int>& selectedIds,
                                                  int parentId, int target);
