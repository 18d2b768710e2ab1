/*
 * Gives the panel controls' sheets the rows they share, each put into a group of the display and
 * tied to this sheet's operator. Only the "Panel" group changes from one showing to the next: it
 * is held together with a safe pointer to its header, and the two tell whether the display still
 * has the old group to remove.
 */
#include "properties/panel/PanelSheet.h"

#include "patch/Operator.h"
#include "patch/Patch.h"
#include "properties/base/BoolProperty.h"
#include "properties/base/ChoiceControllers.h"
#include "properties/base/NullProperty.h"
#include "properties/modules/GeneralRows.h"
#include "properties/modules/ModuleSheetEditor.h"

PanelSheet::PanelSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op)
    : ModuleProperties(display, editor, op), helpText(getModuleHelpText(op))
{
}

PanelSheet::~PanelSheet() = default;

void PanelSheet::addCommonRows()
{
    auto& editor = getModuleEditor();
    addGeneralRows(getGeneralGroup(), getOperator(), editor);
    addEventRows(getEventsGroup(), getOperator(), editor);
    addHelpTextRow(getReferenceGroup(), helpText);
}

void PanelSheet::addPanelGroup()
{
    // The new group is made while the old one is still held, so if its constructor throws, both
    // pointers stay as they were.
    auto fresh = std::make_unique<PanelPropertiesGroup>(*this, getOperator());

    // A display cleared since the last showing has deleted the old group's header with the group.
    if (panelGroup != nullptr && panelHeader != nullptr)
        getDisplay().removeGroup(&panelGroup->getGroup());

    // Deletes the old group object, so it must come after the removal above, which still reads
    // that object.
    panelGroup = std::move(fresh);
    panelHeader = &panelGroup->getGroup().getHeaderComponent();
}

void PanelSheet::addSubHeading(PropertiesDisplay::Group& group, const juce::String& label)
{
    group.addProperty(std::make_unique<NullProperty>(label, 5));
}

void PanelSheet::addCheckBox(PropertiesDisplay::Group& group, const juce::String& label, int flags,
                             const juce::String& name)
{
    const OperatorAttributeAccessorFactory accessors(getModuleEditor().getPatch(), getOperator().getId());
    group.addProperty(std::make_unique<BoolProperty>(
        label, flags,
        std::make_unique<BoolAttributeController>(accessors.create<AttrBool>(name), SyncNotification(),
                                                  getModuleEditor().getActionHandler())));
}
