#pragma once

#include <memory>

class ModuleProperties;
class ModuleSheetEditor;
class Operator;
class PropertiesDisplay;

/** Makes a module's sheet, owned by the caller, who then calls showProperties(). */
using ModuleSheetMaker = std::unique_ptr<ModuleProperties> (*)(Operator&, PropertiesDisplay&,
                                                               ModuleSheetEditor&);

/**
    Which sheet a module type (its number) shows: the maker of its own sheet, or
    makeBasicProperties for every type without one. The groups a sheet opens at
    first are those the operator registers, not the table's.
*/
ModuleSheetMaker findModuleSheetMaker(int type);

/** The sheet of the operator's type (findModuleSheetMaker). */
std::unique_ptr<ModuleProperties> makeModuleProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor);
