/*
 * Answers the sidebar's requests for a property sheet by passing each object to the maker for its
 * kind and returning the new sheet to the caller, who owns it. Module, plug-in and curve sheets
 * use the editors given at construction and ignore the EditorBase argument; track, MIDI file and
 * scene sheets use that argument instead. A null result means that something the sheet depends on
 * is not there.
 */
#include "ui/sheets/catalog/SheetCatalog.h"

#include "hosting/mixer/PluginConfig.h"
#include "hosting/mixer/Track.h"
#include "ui/patterns/PLRowProperties.h"
#include "ui/sheets/catalog/ModuleSheets.h"
#include "ui/sheets/curves/CurveProperties.h"
#include "ui/sheets/mixer/PluginProperties.h"
#include "ui/sheets/mixer/PluginSheetEditor.h"
#include "ui/sheets/mixer/TrackProperties.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/pools/MidiFileSheet.h"

std::unique_ptr<Properties> SheetCatalog::makeModuleSheet(Operator& op, PropertiesDisplay& display,
                                                          EditorBase&)
{
    // Checked on each request, because the maker takes the editor by reference and a null pointer
    // must not be dereferenced.
    return editors.modules != nullptr ? makeModuleProperties(op, display, *editors.modules) : nullptr;
}

std::unique_ptr<Properties> SheetCatalog::makeTrackSheet(mixer::Track& track, PropertiesDisplay& display,
                                                         EditorBase& editor)
{
    // The mixer is taken from the track itself, so the two cannot disagree.
    return mixer::makeTrackProperties(track.getMixer(), track, display, editor);
}

std::unique_ptr<Properties> SheetCatalog::makePluginSheet(mixer::Track& track, mixer::PluginConfig& plugin,
                                                          PropertiesDisplay& display, EditorBase&)
{
    if (editors.plugins == nullptr)
        return nullptr;

    return mixer::makePluginProperties(plugin.getInstance(), track.getMixer(), track, plugin, display,
                                       *editors.plugins);
}

std::unique_ptr<Properties> SheetCatalog::makeCurveSheet(arrange::Curve& curve, PropertiesDisplay& display,
                                                         EditorBase&)
{
    return editors.curves != nullptr ? makeCurveProperties(curve, display, *editors.curves) : nullptr;
}

std::unique_ptr<Properties> SheetCatalog::makeMidiFileSheet(std::shared_ptr<midi::PoolElement> element,
                                                            PropertiesDisplay& display, EditorBase& editor)
{
    // The element is moved on, so the sheet's maker receives this call's share of the ownership.
    return midi::sheet::makeMidiFileProperties(display, editor, std::move(element));
}

std::unique_ptr<Properties> SheetCatalog::makeSceneSheet(pattern::PLRow& scene, PropertiesDisplay& display,
                                                         EditorBase& editor)
{
    // The scene sheet takes the playlist by reference, so a window without one yields no sheet.
    auto* playlist = editor.getPlaylist();
    if (playlist == nullptr)
        return nullptr;

    return std::make_unique<pattern::PLRowProperties>(display, editor, scene, *playlist);
}
