#pragma once

class ControllerMapper;
class ControllerMappings;
class EditorBase;

namespace ui
{
class UiState;
}

namespace controller
{
class ManualMappers;
}

/**
    What the mappings panel, the new-mapping dialog and the filter sheets use
    of the editor window: its base services (action handler, main component,
    key bindings), the document's mappings, the mapper, the source types of the
    dialog, the layout state, and the sidebar's switch to the mappings page's
    properties. The editor window implements it. Message thread.
*/
class MappingsEditor
{
public:
    virtual ~MappingsEditor() = default;

    virtual EditorBase& getEditorBase() = 0;
    virtual ControllerMappings& getControllerMappings() = 0;
    virtual ControllerMapper& getControllerMapper() = 0;
    virtual controller::ManualMappers& getManualMappers() = 0;
    virtual ui::UiState& getUiState() = 0;

    /** The properties sidebar shows the mappings page's source (the selected mapping's filter sheet). */
    virtual void showMappingsProperties() = 0;
};
