/*
 * Builds the sheet adapters over one window and its services, then hands out pointers to them for
 * the sheet catalogue.
 */
#include "ui/window/WindowSheetEditors.h"

#include "timing/midi/MidiDeviceAccess.h"

juce::StringArray WindowSheetEditors::Modules::getMidiInputNames()
{
    return services.midiDevices != nullptr ? services.midiDevices->getInputNames() : juce::StringArray();
}

juce::StringArray WindowSheetEditors::Modules::getMidiOutputNames()
{
    return services.midiDevices != nullptr ? services.midiDevices->getOutputNames() : juce::StringArray();
}

// Modules and plugins each copy the services struct, so pointers set in the caller's struct later
// do not reach them.
WindowSheetEditors::WindowSheetEditors(EditorBase& window, const Services& services)
    : modules(window, services), curves(window, services.curves, services.localMappings),
      plugins(window, services), exportHost(window, services.lanes, services.playlist, services.fileSystem)
{
}

void WindowSheetEditors::fill(SheetCatalog::Editors& editors) noexcept
{
    editors.modules = &modules;
    editors.curves = &curves;
    // The plug-in adapter's getters dereference these optional pointers.
    if (plugins.isComplete())
        editors.plugins = &plugins;
}

// The result points into this object and must not outlive it.
SheetCatalog::Editors WindowSheetEditors::makeCatalogEditors() noexcept
{
    SheetCatalog::Editors editors;
    fill(editors);
    return editors;
}
