/*
 * Builds the sheets that show a module's properties. The base constructor finds the operator's
 * stored open-group state, adds the shared groups and fills "Graph" at once, while the other
 * groups stay empty until showProperties() runs. The default sheet then adds name, type, event and
 * help rows, with the help text looked up before the sheet is built. A missing help text is
 * tolerated, whereas a missing "openProperties" stops construction with an exception.
 */
#include "ui/sheets/modules/ModuleProperties.h"

#include "patch/descriptors/FixedModuleInformation.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/attributes/PropertiesSettings.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <stdexcept>

namespace
{
PropertiesSettings& findUiState(Operator& op)
{
    // The pointer form of dynamic_cast gives null both when nothing is found and when the object
    // found has another type, so both cases end in the exception below.
    auto* settings = dynamic_cast<PropertiesSettings*>(op.findPersistable("openProperties"));
    if (settings == nullptr)
        throw std::logic_error("module without \"openProperties\"");
    return *settings;
}
} // namespace

ModuleProperties::ModuleProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op)
    : Properties(display, editor), op(op), moduleEditor(editor), uiState(findUiState(op))
{
    // The order of these calls sets the order of the groups on the sheet.
    general = addGroup("General");
    events = addGroup("Events");
    reference = addGroup("Reference");
    graph = addGroup("Graph");

    // The index of a label is also the component number passed on, so the order must stay x, y,
    // width, height: "Width" at index 2 edits component 2.
    static const char* const labels[] = {"X", "Y", "Width", "Height"};
    for (int component = 0; component < 4; ++component)
        graph->addProperty(makeGraphBoundsProperty(op, editor, labels[component], component));
}

BasicProperties::BasicProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                                 const juce::String& helpText)
    : ModuleProperties(display, editor, op), helpText(helpText)
{
}

void BasicProperties::showProperties()
{
    addGeneralRows(getGeneralGroup(), getOperator(), getModuleEditor());
    addEventRows(getEventsGroup(), getOperator(), getModuleEditor());
    addHelpTextRow(getReferenceGroup(), helpText);
    // Comes last so that the argument defaults follow the groups the base constructor made.
    addDefaultArgProps(getOperator(), *this, getModuleEditor());
}

juce::String getModuleHelpText(const Operator& op)
{
    // Help is optional, so a std::exception thrown while reading it ends in the empty string
    // below, as does a type without an entry.
    try
    {
        auto* info = FixedModuleInformation::getInstance();
        if (info != nullptr && info->hasInfo(op.getType()))
            return info->getInfo(op.getType());
    }
    catch (const std::exception&)
    {
        // A missing or unreadable help file leaves the "Info" row empty; the sheet still works.
    }
    return {};
}

void addHelpTextRow(PropertiesDisplay::Group& group, const juce::String& text)
{
    group.addProperty(
        std::make_unique<TextProperty>("Info", 1, std::make_unique<TextProperty::FixedStringController>(text),
                                       std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()),
                                       TextProperty::Access::readOnly, TextProperty::Mode::multiLine));
}

std::unique_ptr<ModuleProperties> makeBasicProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<BasicProperties>(display, editor, op, helpText);
}
