#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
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
class RackModule;
class RackSettings;
class SelectedCables;
class SubComponentFactory;
namespace patch
{
class CableChangeEvents;
}

/**
    What the graph canvas works with, all owned by the processor core and
    outliving the canvas. The factory makes the boxes' embedded controls; without
    one no box embeds a control. Without a frame tick the owner calls Rack::onFrame.
*/
struct RackServices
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
};

/** Where new modules go (canvas coordinates) and the box the last press hit. */
struct RackInsertPoint
{
    juce::Point<int> position{40010, 40020};
    RackModule* pressedModule = nullptr;
};
