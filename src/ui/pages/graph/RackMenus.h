#pragma once

#include "ui/pages/graph/RackOverlay.h"

#include <map>
#include <memory>
#include <set>

class RackModule;
namespace library
{
class LibFragment;
}

/** The canvas's context menus: their contents, and the overlay tools that open them. */
namespace rack::menus
{

using Fragments = std::map<int, const library::LibFragment*>;

/**
    The menu of the empty canvas: 3 the search, one "Add " submenu per library
    folder and the root's own blocks (ids from 100, disabled where the level
    cannot take them), 1 "Paste" (enabled only with "PATCH" on the clipboard),
    2 "Import". `fragments` receives the id of every block that can be chosen.
*/
juce::PopupMenu makeGraphMenu(Rack& rack, Fragments& fragments);

/** The menu of a module box: its own actions (8 + i) when it alone is selected, then 1, 2, 5, 6, 7, 3, 4. */
juce::PopupMenu makeModuleMenu(Rack& rack, RackModule& box);

/** The menu of a cable: 1 "Delete", 2 "Route Cable Automatically" (enabled as asked), with their keys. */
juce::PopupMenu makeCableMenu(Rack& rack, bool canRouteAutomatically);

/** Moves the operators (of the shown level) to the front or the back of their level's stacking order, as one
    step; nothing without operators. */
void restack(Rack& rack, const std::set<int>& ops, bool front);

/** What a choice of the canvas menu does; 0 does nothing. */
void graphMenuChosen(Rack& rack, int id, const Fragments& fragments);
/** What a choice of the module menu of the operator does; 0 does nothing. */
void moduleMenuChosen(Rack& rack, int id, int operatorId);
/** What a choice of the cable menu does: 1 deletes the selection, 2 routes the selected cables. */
void cableMenuChosen(Rack& rack, int id);

std::unique_ptr<Rack::Overlay::Tool> makeGraphMenuTool(Rack& rack);
std::unique_ptr<Rack::Overlay::Tool> makeModuleMenuTool(Rack& rack);

} // namespace rack::menus
