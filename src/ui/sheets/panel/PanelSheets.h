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
    sheet's own. An operator of another kind gets the basic sheet
    (makeSheetOrBasic). Message thread.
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

/** Dial (52): "Range" with "Default", "Parameters" with the dragged "Value", "Style" under "Track", "Dial",
 * "Notch". */
std::unique_ptr<ModuleProperties> makeRotaryProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
/** Slider (160): as the dial, with the slider's "Style". */
std::unique_ptr<ModuleProperties> makeSliderProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
/** Number box (203): as the dial, with the number box's "Style". */
std::unique_ptr<ModuleProperties> makeNumericValueProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);
/** XY pad (158): "X Range", "Y Range", "Parameters" ("X", "Y", default 0), "Style". */
std::unique_ptr<ModuleProperties> makeXyPad1Properties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
/** Check box (19): "Parameters" with the learnable "Value", "Style". */
std::unique_ptr<ModuleProperties> makeCheckboxProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor);
/** Toggle button (53): as the check box, with the toggle's "Style". */
std::unique_ptr<ModuleProperties> makeToggleButtonProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);
/** Momentary button (147): "Parameters" with the "Value" square that presses it, "Style". */
std::unique_ptr<ModuleProperties> makeSignalButtonProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);
/** Drop-down (198): "Parameters" ("Options", then "Value" over the options), "Style". */
std::unique_ptr<ModuleProperties> makeComboProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);

/** Keyboard (103): "Output" ("Velocity", "Channel"), "Style" with colours of six digits. */
std::unique_ptr<ModuleProperties> makeMidiKeyboardProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);
/**
    Numeric (90) and boolean (99) tables: "Argument Defaults", "Panel",
    "Parameters" ("View Group", "Size" 1 to 1024, "Wrapping"), the numeric
    table's "Range", then "Style".
*/
std::unique_ptr<ModuleProperties> makeTableProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);
/** Graph multi-line text (38), no "Panel": "Style" ("Text", "Size", "Style", "Font Colour"). */
std::unique_ptr<ModuleProperties> makeGraphTextProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);
/** Panel multi-line text (186): as the graph text, with "Panel". */
std::unique_ptr<ModuleProperties> makePanelTextProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);
/** Graph single-line text (133), no "Panel": as the text, single-line, with "Justification" after "Size". */
std::unique_ptr<ModuleProperties> makeGraphLabelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor);
/** Panel single-line text (185): as the graph label, with "Panel". */
std::unique_ptr<ModuleProperties> makePanelLabelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor);
/** Macro (14): see MacroProperties. */
std::unique_ptr<ModuleProperties> makeMacroProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);
