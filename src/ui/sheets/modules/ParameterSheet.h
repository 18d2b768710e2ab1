#pragma once

#include "ui/sheets/modules/ModuleProperties.h"

#include <functional>
#include <memory>
#include <vector>

class ModuleSheetEditor;
class Operator;
class PropertyEditor;

/**
    The sheet of the many module kinds that edit a few values of their own: the
    general and event rows, the help text, for some kinds the argument
    defaults, then a "Parameters" group holding the rows the kind makes.
*/
class ParameterSheet : public ModuleProperties
{
public:
    using Rows = std::vector<std::unique_ptr<PropertyEditor>>;
    /** Makes the kind's rows each time the sheet is shown. */
    using RowsMaker = std::function<Rows(ModuleSheetEditor&, Operator&)>;

    ParameterSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                   const juce::String& helpText, bool withArgumentDefaults, RowsMaker makeRows);

    void showProperties() override;

private:
    const juce::String helpText;
    const bool withArgumentDefaults;
    const RowsMaker makeRows;
    PropertiesDisplay::Group* parameters = nullptr;
};

/** A parameter sheet of the operator, with the help text of its type. */
std::unique_ptr<ModuleProperties> makeParameterSheet(Operator& op, PropertiesDisplay& display,
                                                     ModuleSheetEditor& editor, bool withArgumentDefaults,
                                                     ParameterSheet::RowsMaker makeRows);
