#pragma once

#include "widgets/properties/PropertiesSource.h"

#include <memory>

class DashboardSettings;

namespace panel
{

/**
    The panel page's properties source, named "dashboard": whatever the parent
    source offers (the inspected module), and when it offers nothing the
    panel's own sheet "Panel", whose "Style" group edits the background colour
    live while the picker is used and records one undoable settings change
    when the edit ends. It passes on every broadcast of the parent.

    The parent and the settings must outlive the source; a sidebar that still
    holds the panel's provider when the source goes is told it is disposed.
    Message thread.
*/
std::unique_ptr<PropertiesSource> makeDashboardPropertiesSource(PropertiesSource& parent,
                                                                DashboardSettings& settings);

/** The name of the source. */
constexpr const char* dashboardPropertiesSourceName = "dashboard";

} // namespace panel
