/*
 * Builds a sheet whose last group is filled by a function given at construction. The shared rows
 * come first, then the argument defaults if asked for, then "Parameters". The row function is kept
 * with the sheet and runs inside showProperties(), not in the constructor.
 */
#include "ui/sheets/modules/ParameterSheet.h"

#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/RowMakers.h"
#include "widgets/properties/PropertyEditor.h"

ParameterSheet::ParameterSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                               const juce::String& help, bool withDefaults, RowsMaker maker)
    : ModuleProperties(display, editor, op), helpText(help), withArgumentDefaults(withDefaults),
      makeRows(std::move(maker))
{
}

void ParameterSheet::showProperties()
{
    auto& editor = getModuleEditor();
    auto& op = getOperator();
    addGeneralRows(getGeneralGroup(), op, editor);
    addEventRows(getEventsGroup(), op, editor);
    addHelpTextRow(getReferenceGroup(), helpText);

    if (withArgumentDefaults)
        addDefaultArgProps(op, *this, editor);

    // The rows are made before their group is added, so if the maker throws, no empty "Parameters"
    // group is left behind. An empty maker throws std::bad_function_call here.
    auto rows = makeRows(editor, op);
    parameters = addGroup("Parameters");

    // Each row's ownership passes to the group, which leaves null pointers in the local vector.
    for (auto& row : rows)
        parameters->addProperty(std::move(row));
}

std::unique_ptr<ModuleProperties> makeParameterSheet(Operator& op, PropertiesDisplay& display,
                                                     ModuleSheetEditor& editor, bool withArgumentDefaults,
                                                     ParameterSheet::RowsMaker makeRows)
{
    const auto helpText = getModuleHelpText(op);
    return std::make_unique<ParameterSheet>(display, editor, op, helpText, withArgumentDefaults,
                                            std::move(makeRows));
}
