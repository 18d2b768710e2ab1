#pragma once

#include "widgets/properties/EditorBase.h"

#include <memory>

class Properties;
class PropertiesDisplay;

namespace arrange
{
class AutomationCurves;
class Curve;
} // namespace arrange

namespace controller
{
class LocalMappings;
}

/**
    What an automation curve's sheet needs of the editor beyond EditorBase: the
    document's curves, through which its edits find the curve again, and the
    local mappings that make "Enabled" a mapping target. The editor window
    implements it. Message thread.
*/
class CurveSheetEditor : public EditorBase
{
public:
    virtual arrange::AutomationCurves& getAutomationCurves() = 0;
    virtual controller::LocalMappings& getLocalMappings() = 0;
};

/**
    The sheet of an automation curve, owned by the caller, who then calls
    showProperties(): the group "General" with "Name", "Colour" (no alpha) and
    "Enabled", each change one undo step of its own that finds the curve by
    its id; a colour drag recolours the curve live and records its step when
    it ends. The open groups and the scroll position are the curve's own. The
    sheet must not outlive the curve (the sidebar drops it when the curve goes).
*/
std::unique_ptr<Properties> makeCurveProperties(arrange::Curve& curve, PropertiesDisplay& display,
                                                CurveSheetEditor& editor);
