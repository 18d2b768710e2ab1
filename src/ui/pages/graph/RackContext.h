#pragma once

#include "patch/cables/CableId.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <set>
#include <vector>

class ActionHandler;
class EditorBase;
namespace library
{
class Library;
}
class ControllerMappings;
namespace arrange
{
class Lanes;
}
namespace keyboard
{
class Shortcuts;
}
namespace pattern
{
class Playlist;
}
class OperatorSelection;
class PerFrame;
namespace graph
{
class Order;
}
class Patch;
class Rack;
class RackModule;
class RackSettings;
class SelectedCables;
class RoutingFrame;
class SubComponentFactory;
namespace patch
{
class CableChangeEvents;
class Debugger;
}
namespace types
{
class BroadcastFlag;
}
namespace ui
{
class UiState;
}

/**
    The record the graph page shares with its canvas, the canvas's overlay and
    tools, the toolbar and the palette: the document's services, all owned by
    the processor core and outliving the page, and the page's own canvas. The
    page owns the record; the canvas holds it by reference. The factory makes
    the boxes' embedded controls; without one no box embeds a control. Without
    a frame tick the owner calls Rack::onFrame. Message thread.
*/
struct RackContext
{
    Patch& patch;
    RackSettings& settings;
    OperatorSelection& selection;
    SelectedCables& selectedCables;
    ActionHandler& actions;
    patch::CableChangeEvents& cableEvents;
    SubComponentFactory* controls = nullptr;
    /** The editor's frame tick, which refreshes the boxes' display texts and error marks. */
    PerFrame* frames = nullptr;
    /** The core's setup events, event sources and event destinations orders, for the boxes' order badges;
        without them no box shows a number. */
    graph::Order* setupEventOrder = nullptr;
    graph::Order* eventSourceOrder = nullptr;
    graph::Order* eventDestinationOrder = nullptr;
    /** Where the pin labels are shown, over everything: the editor's main component; without it the
        canvas's top-level component. */
    juce::Component* labelLayer = nullptr;
    /** What deleting, copying and pasting modules take along (lanes, launch-grid columns, mappings);
        without all three the canvas edits cables and route points only. */
    arrange::Lanes* lanes = nullptr;
    pattern::Playlist* playlist = nullptr;
    ControllerMappings* mappings = nullptr;
    /** The key bindings the canvas's commands follow; without them only the arrow keys act. */
    keyboard::Shortcuts* shortcuts = nullptr;
    /** The core's internal clipboard; without it copy and paste do nothing. */
    juce::String* clipboard = nullptr;
    /** The building blocks the add-object search lists, and the editor whose hover box shows it; without
        both (and the key bindings) the search does not open. */
    library::Library* library = nullptr;
    EditorBase* editor = nullptr;
    /** Asks the user for a fragment file, later calling back with the one chosen (never on cancel);
        without it "Import" does nothing. */
    std::function<void(std::function<void(const juce::File&)>)> chooseFragmentFile = {};
    /** Exports the modules (of the shown level) as a fragment file; without it "Export..." does nothing. */
    std::function<void(const std::vector<int>&)> exportSelection = {};
    /** The processor's graph transaction flag: while set, edits do not rebuild the runtime snapshot. */
    types::BroadcastFlag* transactionFlag = nullptr;
    /** The editor's layout state, through which "View Object" shows the context page beside the graph;
        without it that action does nothing. */
    ui::UiState* uiState = nullptr;
    /** The patch's debugger, which the page's toolbar switches on and off; the page needs it. */
    patch::Debugger* debugger = nullptr;
    /** Lets the rest of the window bring a module's box into view through the page: the page offers itself
        (true) once it is made and withdraws (false) as it goes; a withdrawal leaves alone a page that has
        offered itself since. Without it nothing outside the page brings a box into view. */
    std::function<void(RoutingFrame& page, bool offered)> offerLocator = {};
    /** The page's canvas, set by the page once the canvas exists. */
    Rack* canvas = nullptr;
    RoutingFrame* page = nullptr;

    /** Switches between cable (0) and node (1) editing, clearing the selections the other mode made;
        nothing when the mode is already set. */
    void setCableEditMode(int mode) const;
    /** Makes the given manual cables route automatically, as one step; nothing when none is manual. */
    void autoRouteCables(const std::set<patch::CableId>& cables) const;
    /** Asks for a fragment file ("Import module(s)") and imports it at the canvas point into the shown
        level; the canvas, when there is one, then shows what came in. */
    void importFragmentFile(juce::Point<int> canvasPoint) const;
    /** Imports the chosen file at the canvas point into "Layer": a missing file does nothing, one above
        16 MiB is refused before it is read, with the import's alert. True when modules came in. */
    bool importFragmentFrom(const juce::File& file, juce::Point<int> canvasPoint) const;
};

/** Where new modules go (canvas coordinates) and the box the last press hit. */
struct RackInsertPoint
{
    juce::Point<int> position{40010, 40020};
    RackModule* pressedModule = nullptr;
};

/** The name the composition root knew the graph page's context by. */
using RackServices = RackContext;
