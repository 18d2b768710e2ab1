#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/**
    The arpeggiator's sheet, made with its type's help text; showProperties()
    is left to the caller. Built once: every row edits an attribute of the
    operator itself and follows it, so nothing is ever rebound. An editor that
    is not a SequencerSheetEditor, or an operator of another kind, gets the
    basic sheet.
*/
std::unique_ptr<ModuleProperties> makeArpeggiatorProperties(Operator& op, PropertiesDisplay& display,
                                                            ModuleSheetEditor& editor);
