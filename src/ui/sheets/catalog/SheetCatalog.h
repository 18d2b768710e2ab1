#pragma once

#include "ui/sidebar/SheetLookup.h"

class CurveSheetEditor;
class ModuleSheetEditor;
class PluginSheetEditor;

/**
    The sheets the sidebar shows, one kind of object to a sheet library: a
    module's by its type (ModuleSheets), a track's and a plug-in's from the
    mixer sheets, a curve's, a MIDI pool element's "MIDI File" sheet and a
    scene's. An audio file has no sheet yet (the lookup's default).

    Modules, plug-ins and curves need more of the editor window than
    EditorBase, each in an interface of its own (parts of the window implement
    them); the composition root hands in those it has, and a kind without its
    editor shows its title alone. The others take the EditorBase the sidebar
    passes. Message thread.
*/
class SheetCatalog : public SheetLookup
{
public:
    /** What the window offers the sheets of modules, plug-ins and curves; none of them is owned. */
    struct Editors
    {
        ModuleSheetEditor* modules = nullptr;
        PluginSheetEditor* plugins = nullptr;
        CurveSheetEditor* curves = nullptr;
    };

    /** The editors must outlive the catalogue. */
    explicit SheetCatalog(Editors editors) : editors(editors) {}

    std::unique_ptr<Properties> makeModuleSheet(Operator& op, PropertiesDisplay& display,
                                                EditorBase& editor) override;
    std::unique_ptr<Properties> makeTrackSheet(mixer::Track& track, PropertiesDisplay& display,
                                               EditorBase& editor) override;
    std::unique_ptr<Properties> makePluginSheet(mixer::Track& track, mixer::PluginConfig& plugin,
                                                PropertiesDisplay& display, EditorBase& editor) override;
    std::unique_ptr<Properties> makeCurveSheet(arrange::Curve& curve, PropertiesDisplay& display,
                                               EditorBase& editor) override;
    std::unique_ptr<Properties> makeMidiFileSheet(std::shared_ptr<midi::PoolElement> element,
                                                  PropertiesDisplay& display, EditorBase& editor) override;
    std::unique_ptr<Properties> makeSceneSheet(pattern::PLRow& scene, PropertiesDisplay& display,
                                               EditorBase& editor) override;

private:
    const Editors editors;
};
