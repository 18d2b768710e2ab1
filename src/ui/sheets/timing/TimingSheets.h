#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The sheets of the timing and scale operators: the general, event and help
    rows, for the scale operators their argument defaults, then "Parameters"
    with the operator's own rows. Every row hears of changes through the
    editor's subscriptions (mappings and inlets change these attributes on the
    audio thread); each choice or slider gesture is one undo step. Each maker
    reads the type's help text and leaves showProperties() to the caller, who
    owns the sheet. Message thread.
*/

/** "Interval" over "interval" by the 21 interval names, learnable. */
std::unique_ptr<ModuleProperties> makeMetronomeProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor);

/** "Swing Base" by the 8 short note lengths and "Swing Amount" as a percentage, both learnable. */
std::unique_ptr<ModuleProperties> makeSwingerProperties(Operator& op, PropertiesDisplay& display,
                                                        ModuleSheetEditor& editor);

/** "Priority": "Low", "High" or "Last", a plain drop-down. */
std::unique_ptr<ModuleProperties> makeNotePriorityProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor);

/** "Tonic" by the 12 pitch classes and "Scale" from the document's scale library, plain drop-downs. */
std::unique_ptr<ModuleProperties> makeScaleProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor);
