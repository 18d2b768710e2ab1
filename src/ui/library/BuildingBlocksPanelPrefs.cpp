/*
 * Reads two visibility flags from the settings, announces real changes and stores both flags at
 * the end.
 */
#include "ui/library/BuildingBlocksPanelPrefs.h"

#include "foundation/settings/Dictionary.h"

namespace library
{

BuildingBlocksPanelPrefs::BuildingBlocksPanelPrefs(Dictionary& pageSettings)
    : palette(pageSettings.getGroup("palette")), visible(palette.getBool("visible", true)),
      infoPanelVisible(palette.getBool("infoPanelVisible", true))
{
}

// The setters change only the members, so the settings keep the old values until this runs.
BuildingBlocksPanelPrefs::~BuildingBlocksPanelPrefs()
{
    palette.setBool("visible", visible);
    palette.setBool("infoPanelVisible", infoPanelVisible);
}

void BuildingBlocksPanelPrefs::setVisible(bool shouldBeVisible)
{
    if (visible == shouldBeVisible)
        return;
    visible = shouldBeVisible;
    broadcast();
}

void BuildingBlocksPanelPrefs::setInfoPanelVisible(bool shouldBeVisible)
{
    // Also ends the round trip in which a listener answers a broadcast by setting the same value.
    if (infoPanelVisible == shouldBeVisible)
        return;
    infoPanelVisible = shouldBeVisible;
    broadcast();
}

} // namespace library
