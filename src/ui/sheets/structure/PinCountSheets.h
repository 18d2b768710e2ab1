#pragma once

#include <memory>
#include <set>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The sheets of the modules with a variable number of pins, each after the
    general, event and help rows. A count row never goes below the last pin
    that carries a cable: `ignored` names the pins that do not count (a switch's
    "control") and `firstVariable` the pin the count starts at. Each maker
    leaves showProperties() to the caller, who owns the sheet; showProperties()
    throws std::bad_cast when the operator lacks the attribute a row edits.
    Message thread.
*/

/** "Argument Defaults" when the module has arguments, then "Outlets" with "Num Outlets" over "numOutlets". */
std::unique_ptr<ModuleProperties> makeDynamicOutletsProperties(Operator& op, PropertiesDisplay& display,
                                                               ModuleSheetEditor& editor,
                                                               std::set<int> ignored, int firstVariable);

/** "Argument Defaults" when the module has arguments, then "Inlets" with "Num Inlets" over "numInlets". */
std::unique_ptr<ModuleProperties> makeDynamicInletsProperties(Operator& op, PropertiesDisplay& display,
                                                              ModuleSheetEditor& editor,
                                                              std::set<int> ignored, int firstVariable);

/** "Argument Defaults", "Parameters" with "Match Notes", then "Inlets" (inlet 0 is the control). */
std::unique_ptr<ModuleProperties> makeMidiN1Properties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);

/** "Argument Defaults", "Parameters" with "Match Notes", then "Outlets". */
std::unique_ptr<ModuleProperties> makeMidi1NProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);

/**
    "Parameters" with "Placeholders" over "numInlets" and "Value", a wrapping
    text 100 pixels high whose Return commits instead of breaking the line.
*/
std::unique_ptr<ModuleProperties> makeTemplateProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor);
