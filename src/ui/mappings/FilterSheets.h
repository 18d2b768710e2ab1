#pragma once

#include <memory>

class ControllerMappings;
class EditorBase;
class Properties;
class PropertiesDisplay;
class PropertiesSettings;

namespace controller
{
class Mapping;
}

/**
    The property sheet of a mapping's filter: one group "Settings" with a
    drop-down row per choice and slider rows for its values, rows that matter
    for one choice only coming and going with it. Every edit is undoable and
    finds its setting again by the mapping's source and sink tags and the
    setting's name, so undo keeps working after the mapping was removed and
    restored. Null for the filters without settings (a trigger driving a
    trigger, a numeric source triggering). Message thread.
*/
std::unique_ptr<Properties> makeFilterSheet(controller::Mapping& mapping, ControllerMappings& mappings,
                                            PropertiesSettings& uiState, PropertiesDisplay& display,
                                            EditorBase& editor);
