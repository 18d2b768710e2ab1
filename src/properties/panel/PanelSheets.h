#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/*
    The sheets of the panel controls, the macro and the data module. Each maker
    reads what it needs of the operator, makes the sheet and leaves
    showProperties() to the caller, who owns the sheet; the sheet must not
    outlive the operator. The groups stand "General", "Events", "Reference",
    "Graph", "Panel" (for the controls that sit on the panel), then the
    sheet's own. An operator of another kind throws std::bad_cast. Message
    thread.
*/

/** Grid (161): "Parameters" ("Rows", "Columns", 1 to 32), "Style". */
std::unique_ptr<ModuleProperties> makeGridProperties(Operator& op, PropertiesDisplay& display,
                                                     ModuleSheetEditor& editor);
/** Graph rectangle (58, no "Panel") and panel rectangle (182): "Style". */
std::unique_ptr<ModuleProperties> makeUiRectProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
/** LED (105): "Style". */
std::unique_ptr<ModuleProperties> makeLedProperties(Operator& op, PropertiesDisplay& display,
                                                    ModuleSheetEditor& editor);
/** Data (207), no "Panel": "Parameters" with the wrapping "Value", which Return commits. */
std::unique_ptr<ModuleProperties> makeConstantTypeProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);
