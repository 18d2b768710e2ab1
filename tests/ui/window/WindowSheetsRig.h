#pragma once

#include "EditorRig.h"

#include "mappings/LocalMappings.h"
#include "root/DocumentParts.h"
#include "root/EditorState.h"
#include "root/HostingParts.h"
#include "ui/patterns/PatternThumbnails.h"
#include "ui/sheets/catalog/SheetCatalog.h"
#include "ui/window/WindowSheetEditors.h"
#include "values/attributes/AttributeSubscriptions.h"

#include <optional>

namespace windowsheets
{
/**
    The window's sheet editors over a real editor window and its core, with
    the services a window keeps of its own (attribute subscriptions, local
    mappings, pattern thumbnails), and the sheet catalogue filled from them.
    Message thread.
*/
class Rig
{
public:
    Rig()
        : localMappings(document().getControllerMappings(), core().getEditorState().getControllerMapper(),
                        editor().getActionHandler(), editor().getShortcuts()),
          thumbnails(document().getPatch()),
          editors(editor(),
                  WindowSheetEditors::Services{
                      document().getPatch(), subscriptions, document().getRackSettings(),
                      document().getDashboardChange(), localMappings, document().getScales(), thumbnails,
                      document().getAsyncButler(), document().getLanes(), document().getAutomationCurves(),
                      document().getControllerMappings(), document().getPlaylist(), editor().getFileSystem(),
                      nullptr, nullptr, &editor().getPerFrame(), &core().getHosting().getMixer(), nullptr}),
          catalog(editors.makeCatalogEditors())
    {
    }

    PluginProcess& core() { return window.getCore(); }
    DocumentParts& document() { return core().getDocumentParts(); }
    UIEditor& editor() { return window.editor(); }

    editorrig::EditorRig window;
    AttributeSubscriptions subscriptions;
    controller::LocalMappings localMappings;
    pattern::PatternThumbnails thumbnails;
    WindowSheetEditors editors;
    SheetCatalog catalog;
};
} // namespace windowsheets
