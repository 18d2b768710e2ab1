#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

class ActionHandler;
class ArrangerSettings;
class AttributeSubscriptions;
class ControllerMappings;
class DocumentState;
class Metre;
class ModifiedFlag;
class Patch;
class PerFrame;
class PropertiesDisplayController;
class PropertiesSourceList;
class RackSettings;
class SheetLookup;
class TransportSettings;
namespace arrange
{
class ArrLanes;
class ArrLanesSelection;
class AutomationCurves;
class Lanes;
} // namespace arrange
namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}
namespace metre
{
class SignatureSource;
}
namespace pattern
{
class PatternThumbnails;
}
namespace transport
{
class TransportInfoSource;
}
namespace ui
{
class UiState;
}
namespace zu
{
class AsyncButler;
}

/**
    What the timeline page works with, handed to it by whoever builds it: the
    document's models and settings (owned by the processor core), the
    editor's services (owned by the window) and the two ways back into the
    window the page needs, its main component and its hover box. Nothing is
    owned and everything outlives the page.

    The page keeps its own copy; its parts (the operations, the body and,
    through the body, the lanes, rows and dialogs) hold that copy by
    reference. Message thread.
*/
struct TimelineContext
{
    // The document.
    Patch& patch;
    /** The document's lane list, through which lanes are added and deleted as undo steps. */
    arrange::Lanes& laneSection;
    arrange::AutomationCurves& curves;
    ControllerMappings& mappings;
    Metre& metre;
    ArrangerSettings& arrangerSettings;
    TransportSettings& transportSettings;
    /** Where new sequencer modules go (the graph's shown level). */
    RackSettings& rackSettings;
    DocumentState& document;
    /** What lane heights set: they are saved but are no undo steps. */
    ModifiedFlag& modified;

    // The core's view of the lanes, which outlives any one window.
    arrange::ArrLanes& lanes;
    arrange::ArrLanesSelection& laneSelection;

    // The running processor.
    /** The play state and position the body shows (Body::setTransportSource may replace it). */
    transport::TransportInfoSource& transportInfo;
    /** The host's time signature, which the grid follows in a plug-in without internal sync. */
    metre::SignatureSource& signatures;

    // The editor's services.
    ActionHandler& actions;
    keyboard::Shortcuts& shortcuts;
    /** The core's internal clipboard text: a kind, "//" and the payload. */
    juce::String& clipboard;
    AttributeSubscriptions& subscriptions;
    pattern::PatternThumbnails& thumbnails;
    zu::AsyncButler& asyncButler;
    controller::LocalMappings& localMappings;
    /** The editor's frame tick, on which the body follows the host's signature and the play position. */
    PerFrame& frames;
    /** The layout state, through which the page shows the context page beside itself. */
    ui::UiState& uiState;

    // The properties sidebar, which shows the sheet of the one selected lane.
    PropertiesDisplayController& sidebar;
    PropertiesSourceList& sources;
    SheetLookup& sheets;

    // The window.
    /** The editor's main component, inside which the page's dialogs are kept. */
    juce::Component& mainComponent;
    /** Shows the content (owned from then on) in the window's one hover box at the target (main-component
        coordinates), closing the box shown before; a click outside dismisses it. */
    std::function<void(std::unique_ptr<juce::Component> content, juce::Rectangle<int> target)> showHoverBox;
};
