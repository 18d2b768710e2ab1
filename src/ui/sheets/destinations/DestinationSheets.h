#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

// The sheets of the operators whose settings point outside the patch. Each
// shows the general and event rows and the type's help text, then its own
// group:
// - the plug-in automation operator ("mixer parameter"): "Parameters" with
//   "Destination" (a mixer node) and "Parameter" (one of its parameters);
// - the automation operator: "Parameters" with "Source" (an automation curve
//   of the arrangement, or a new one);
// - the numeric, trigger and boolean mapping destinations: "Mapping" with
//   "Target", the target onto which a controller mapping of the whole module
//   is learnt, and for the numeric one "Minimum", "Maximum" and "Interval" of
//   its "range".
// Each maker returns a new sheet owned by the caller, who then calls
// showProperties(). Message thread.

std::unique_ptr<ModuleProperties> makePluginAutomationProperties(Operator& op, PropertiesDisplay& display,
                                                                 ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeAutomationProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeValueDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                 ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeTriggerDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                   ModuleSheetEditor& editor);
std::unique_ptr<ModuleProperties> makeBooleanDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                   ModuleSheetEditor& editor);
