/*
 * Assembles the sheets of operators that address a mixer parameter, an automation curve or a
 * mapping target. PointingProperties lays out the shared rows in showProperties() and then calls
 * addOwnRows(), which each kind overrides to fill the one group it named in its constructor.
 * Controllers reach the operator's settings through accessors made from the patch and the
 * operator's id, and get the editor's action handler for their edits. The makers at the end choose
 * the class and, for mapping destinations, whether there are range rows.
 */
#include "ui/sheets/destinations/DestinationSheets.h"

#include "hosting/mixer/Mixer.h"
#include "mappings/base/Range.h"
#include "mappings/base/TargetTags.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/destinations/AutomationDropDownController.h"
#include "ui/sheets/mixer/NodePickers.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/MappingProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"

namespace
{
/**
    The family's common sheet: the general and event rows and the help text,
    then the one group the kind adds and fills in addOwnRows().
*/
class PointingProperties : public ModuleProperties
{
public:
    // The help text is fetched once here and kept for showProperties().
    PointingProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                       const juce::String& groupName)
        : ModuleProperties(display, editor, op), helpText(getModuleHelpText(op)), groupName(groupName)
    {
    }

    // Calls the virtual addOwnRows(), so it must not be called from a constructor of this class,
    // when the derived part does not exist yet. The makers therefore return a sheet without rows,
    // and the caller fills it.
    void showProperties() override
    {
        auto& editor = getModuleEditor();
        auto& op = getOperator();
        addGeneralRows(getGeneralGroup(), op, editor);
        addEventRows(getEventsGroup(), op, editor);
        addHelpTextRow(getReferenceGroup(), helpText);

        // Lives only for this call: an override may create accessors from it but must not keep the
        // reference. The accessors themselves are handed on to the controllers.
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), op.getId());
        auto& group = *addGroup(groupName);
        addOwnRows(group, accessors);
    }

protected:
    // Called after the shared rows are in place, with the kind's own group already added and still
    // empty.
    virtual void addOwnRows(PropertiesDisplay::Group& group, const OperatorAttributeAccessorFactory& accessors) = 0;

    // Returned by value, so each controller is given an object of its own over the same editor
    // subscriptions.
    AsyncNotification editorNotification() { return AsyncNotification(getModuleEditor().getAttributeSubscriptions()); }

private:
    const juce::String helpText;
    const juce::String groupName;
};

class PluginAutomationProperties : public PointingProperties
{
public:
    PluginAutomationProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op)
        : PointingProperties(display, editor, op, "Parameters")
    {
    }

private:
    void addOwnRows(PropertiesDisplay::Group& group, const OperatorAttributeAccessorFactory& accessors) override
    {
        auto& editor = getModuleEditor();
        auto* mixer = editor.getMixer();
        // Both rows share these two accessors, so the "Parameter" row works on the very plugin
        // setting that the "Destination" row is given.
        std::shared_ptr<Accessor<AttrInt>> plugin = accessors.create<AttrInt>("plugin");
        std::shared_ptr<Accessor<AttrInt>> parameter = accessors.create<AttrInt>("parameter");

        group.addProperty(std::make_unique<DropDownProperty>(
            "Destination", 1,
            std::make_unique<NodeDropDownController>(editor.getActionHandler(), mixer, plugin, parameter),
            component::makeRoundedDropDown()));
        // The editor may have no mixer; the controller is then given a null graph, and the null
        // mixer is not dereferenced. Unlike the "Destination" controller, this one also receives
        // the editor's notification.
        group.addProperty(std::make_unique<DropDownProperty>(
            "Parameter", 1,
            std::make_unique<NodeParameterDropDownController>(editor.getActionHandler(),
                                                              mixer != nullptr ? &mixer->getFilterGraph() : nullptr,
                                                              plugin, parameter, editorNotification()),
            component::makeRoundedDropDown()));
    }
};

class AutomationProperties : public PointingProperties
{
public:
    AutomationProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op)
        : PointingProperties(display, editor, op, "Parameters")
    {
    }

private:
    void addOwnRows(PropertiesDisplay::Group& group, const OperatorAttributeAccessorFactory& accessors) override
    {
        auto& editor = getModuleEditor();
        // Curves and lanes are passed on as the editor returns them, null included; the controller
        // then offers "None" alone.
        group.addProperty(std::make_unique<DropDownProperty>(
            "Source", 1,
            std::make_unique<AutomationDropDownController>(editor.getActionHandler(), editor.getAutomationCurves(),
                                                           editor.getTimelineLanes(), accessors.create<AttrInt>("curveId"),
                                                           editorNotification()),
            component::makeRoundedDropDown()));
    }
};

/** The mapping destinations: the module's mapping target and, for the numeric kind, its range. */
class DestinationProperties : public PointingProperties
{
public:
    DestinationProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op, bool withRange)
        : PointingProperties(display, editor, op, "Mapping"), withRange(withRange)
    {
    }

private:
    void addOwnRows(PropertiesDisplay::Group& group, const OperatorAttributeAccessorFactory& accessors) override
    {
        auto& editor = getModuleEditor();
        // The tag is made from the operator's id, which ties the target to this module and not to
        // the sheet showing it.
        group.addProperty(std::make_unique<MappingProperty>(
            "Target", 1,
            component::makeMappingTarget(controller::makeModuleTargetTag(getOperator().getId()),
                                         editor.getLocalMappings(), editor.getShortcuts())));
        if (!withRange)
            return;

        // A label's position is also the member number given to its controller: 0 for Minimum, 1
        // for Maximum, 2 for Interval. Reordering the labels alone would put a name beside the
        // wrong member.
        const char* labels[] = {"Minimum", "Maximum", "Interval"};
        // Each pass makes a new accessor on the whole range, of which the spinner handles the one
        // member.
        for (int member = 0; member < 3; ++member)
            group.addProperty(std::make_unique<SpinnerProperty>(
                labels[member], 1,
                std::make_unique<RangeSpinnerController>(accessors.create<controller::Range>("range"), member,
                                                         editorNotification(), editor.getActionHandler()),
                component::makeStandardSpinner()));
    }

    // Fixed by the maker: true for the numeric destination, false for the trigger and boolean
    // ones, whose group ends after "Target".
    const bool withRange;
};
} // namespace

// Mind the argument order: the makers take the operator first, the sheet classes take it after the
// display and the editor.
std::unique_ptr<ModuleProperties> makePluginAutomationProperties(Operator& op, PropertiesDisplay& display,
                                                                 ModuleSheetEditor& editor)
{
    return std::make_unique<PluginAutomationProperties>(display, editor, op);
}

std::unique_ptr<ModuleProperties> makeAutomationProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor)
{
    return std::make_unique<AutomationProperties>(display, editor, op);
}

std::unique_ptr<ModuleProperties> makeValueDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                 ModuleSheetEditor& editor)
{
    return std::make_unique<DestinationProperties>(display, editor, op, true);
}

std::unique_ptr<ModuleProperties> makeTriggerDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                   ModuleSheetEditor& editor)
{
    return std::make_unique<DestinationProperties>(display, editor, op, false);
}

// Builds the same sheet as the trigger maker, so a change to DestinationProperties without a range
// affects both kinds.
std::unique_ptr<ModuleProperties> makeBooleanDestinationProperties(Operator& op, PropertiesDisplay& display,
                                                                   ModuleSheetEditor& editor)
{
    return std::make_unique<DestinationProperties>(display, editor, op, false);
}
