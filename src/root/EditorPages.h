#pragma once

#include "ui/window/PagesContainer.h"
#include "ui/window/Sidebar.h"

#include <memory>

class DashboardSettings;
class RealTimeRuntime;
class SubComponentFactory;
class UIEditor;

namespace arrange
{
class ArrLanes;
class ArrLanesSelection;
} // namespace arrange

namespace patch
{
class CableChangeEvents;
}

/**
    What the composition root hands the editor window of the subsystems above
    it: the panel's controls and the pages built so far. Both are made over the
    window's own services, so the window calls them while it is being built.
    Message thread.
*/
namespace editorpages
{
/** The panel's controls over the window's subscriptions, mappings, key bindings and frame tick. */
std::unique_ptr<SubComponentFactory> makePanelControls(UIEditor& window, DashboardSettings& dashboard);

/** Page 1: the graph page (toolbar, palette and canvas), the one the window's locator scrolls;
    page 2: the panel page; page 4: the timeline over the core's lanes view and lane selection. */
ui::PageMakers makePages(UIEditor& window, patch::CableChangeEvents& cableEvents, RealTimeRuntime& runtime,
                         DashboardSettings& dashboard, arrange::ArrLanes& lanes,
                         arrange::ArrLanesSelection& laneSelection);
/** The sidebar's utility items 1 and 2: the MIDI pool view, and the audio pool view when the build records
 * audio. */
Sidebar::UtilityMakers makeUtilities(UIEditor& window);
} // namespace editorpages
