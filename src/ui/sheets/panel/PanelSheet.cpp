/*
 * Supplies the steps that panel control sheets are assembled from: the common rows, a replaceable
 * "Panel" group, and a translator that turns a table of StyleRow entries into property rows.
 * Subclasses call these from showProperties(), which may run more than once on the same sheet. The
 * state carried between showings is the panel group and a guarded pointer to its header, which
 * tells whether the display still holds that group.
 */
#include "ui/sheets/panel/PanelSheet.h"

#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/NullProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

PanelSheet::PanelSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op)
    : ModuleProperties(display, editor, op), helpText(getModuleHelpText(op))
{
}

// Defaulted here and not in the header, where PanelPropertiesGroup is only declared: deleting it
// through unique_ptr needs the complete type.
PanelSheet::~PanelSheet() = default;

void PanelSheet::addCommonRows()
{
    auto& editor = getModuleEditor();
    addGeneralRows(getGeneralGroup(), getOperator(), editor);
    addEventRows(getEventsGroup(), getOperator(), editor);
    addHelpTextRow(getReferenceGroup(), helpText);
}

// On the first showing both pointers are null and nothing is removed. On a second showing with the
// display intact, the old group is removed. If the display was cleared in between, the header
// pointer has become null by itself, so the dead group is never touched.
void PanelSheet::addPanelGroup()
{
    auto fresh = std::make_unique<PanelPropertiesGroup>(*this, getOperator());

    // A display cleared since the last showing has deleted the old group's header with the group.
    if (panelGroup != nullptr && panelHeader != nullptr)
        getDisplay().removeGroup(&panelGroup->getGroup());

    // Destroys the old PanelPropertiesGroup, so it has to come after the removal above, which
    // still asks it for its group.
    panelGroup = std::move(fresh);
    panelHeader = &panelGroup->getGroup().getHeaderComponent();
}

void PanelSheet::addSubHeading(PropertiesDisplay::Group& group, const juce::String& label)
{
    group.addProperty(std::make_unique<NullProperty>(label, 5));
}

// Finds the flag by operator id and attribute name; the name must belong to an AttrBool.
void PanelSheet::addCheckBox(PropertiesDisplay::Group& group, const juce::String& label, int flags,
                             const juce::String& name)
{
    const OperatorAttributeAccessorFactory accessors(getModuleEditor().getPatch(), getOperator().getId());
    group.addProperty(std::make_unique<BoolProperty>(
        label, flags,
        std::make_unique<BoolAttributeController>(accessors.create<AttrBool>(name), SyncNotification(),
                                                  getModuleEditor().getActionHandler())));
}

void PanelSheet::addRows(PropertiesDisplay::Group& group, const std::vector<StyleRow>& rows)
{
    const auto factory = makeFactory();
    for (const auto& r : rows)
    {
        using Kind = StyleRow::Kind;
        // There is no default case, so a new Kind without a case here would add no row and raise
        // no error at run time.
        switch (r.kind)
        {
        // The one kind that does not read the attribute name; all others pass it on, so it has to
        // be set for them.
        case Kind::heading:
            addSubHeading(group, r.label);
            break;
        // The last argument switches alpha on: true for colour, false for opaqueColour.
        case Kind::colour:
        case Kind::opaqueColour:
            group.addProperty(factory.makeColourSwatch(r.label, r.flags, r.name, r.kind == Kind::colour));
            break;
        case Kind::decimal:
            group.addProperty(factory.makeDoubleSpinner(r.label, r.flags, r.name, r.interval, r.suffix));
            break;
        case Kind::integer:
            group.addProperty(factory.makeIntSpinner(r.label, r.flags, r.name, r.suffix));
            break;
        // Ignores the row's interval and suffix and passes fixed values.
        case Kind::unbounded:
            group.addProperty(std::make_unique<SpinnerProperty>(
                r.label, r.flags,
                std::make_unique<UnboundedSpinnerController<AttrDouble>>(
                    factory.accessors.create<AttrDouble>(r.name), SyncNotification(), factory.handler,
                    juce::String(), 0.0),
                component::makeStandardSpinner()));
            break;
        // Only the items' order links them to stored values.
        case Kind::choice:
            group.addProperty(enumrows::makeFixedEnumDropDownProp(factory.accessors, factory.handler, r.label,
                                                                  r.flags, r.name, r.items));
            break;
        case Kind::text:
            group.addProperty(factory.makeText(r.label, r.name));
            break;
        case Kind::check:
            addCheckBox(group, r.label, r.flags, r.name);
            break;
        }
    }
}

juce::StringArray PanelSheet::fontStyles()
{
    return makeFontWeightChoices();
}
