/*
 * Builds the property sheets of two MIDI modules that differ in one device drop-down. A maker
 * reads the help text and constructs the sheet; the rows come into being when showProperties()
 * runs. The shared base adds the general, event and help rows, then asks the subclass through
 * makeDeviceRow() for its picker. Each picker is bound to the string attribute "device" and
 * fetches its device names through a lambda that holds the editor by reference, so the editor has
 * to outlive the rows.
 */
#include "ui/sheets/structure/MidiDeviceSheets.h"

#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/mixer/MidiPickers.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/DropDownProperty.h"

namespace
{
/** The general rows, then "Parameters" with the one device row its kind makes. */
class MidiDeviceProperties : public ModuleProperties
{
public:
    MidiDeviceProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                         const juce::String& helpText)
        : ModuleProperties(display, editor, op), helpText(helpText)
    {
    }

    void showProperties() override
    {
        auto& editor = getModuleEditor();
        auto& op = getOperator();
        addGeneralRows(getGeneralGroup(), op, editor);
        addEventRows(getEventsGroup(), op, editor);
        addHelpTextRow(getReferenceGroup(), helpText);

        // The group is added before the row is asked for, so a subclass that returns null leaves
        // "Parameters" without a row.
        auto* parameters = addGroup("Parameters");
        if (auto row = makeDeviceRow(editor, OperatorAttributeAccessorFactory(editor.getPatch(), op.getId())))
            parameters->addProperty(std::move(row));
    }

protected:
    // Called from showProperties() and not from the constructor, where the subclass's override
    // could not be reached yet. Null means that the sheet has no device row. The accessor factory
    // is a temporary of the caller, so an override creates its accessor during the call and must
    // not keep the reference.
    virtual std::unique_ptr<PropertyEditor>
    makeDeviceRow(ModuleSheetEditor& editor, const OperatorAttributeAccessorFactory& accessors) = 0;

private:
    const juce::String helpText;
};

class MidiInputProperties : public MidiDeviceProperties
{
public:
    using MidiDeviceProperties::MidiDeviceProperties;

private:
    std::unique_ptr<PropertyEditor> makeDeviceRow(ModuleSheetEditor& editor,
                                                  const OperatorAttributeAccessorFactory& accessors) override
    {
        return std::make_unique<DropDownProperty>(
            "Source", PropertyEditor::hasLabel,
            std::make_unique<MidiInputController>(editor.getActionHandler(),
                                                  accessors.create<AttrString>("device"),
                                                  [&editor] { return editor.getMidiInputNames(); }),
            component::makeRoundedDropDown());
    }
};

class MidiOutputProperties : public MidiDeviceProperties
{
public:
    using MidiDeviceProperties::MidiDeviceProperties;

private:
    std::unique_ptr<PropertyEditor> makeDeviceRow(ModuleSheetEditor& editor,
                                                  const OperatorAttributeAccessorFactory& accessors) override
    {
        auto* mixer = editor.getMixer();
        // Has to come before the row is built, because the controller below is handed the
        // dereferenced mixer.
        if (mixer == nullptr)
            return nullptr;

        // The module announces each change of the destination it resolved, which the choice shown follows.
        auto* announcer = dynamic_cast<Broadcaster*>(&getOperator());
        // The cast above yields null for an operator that is not a Broadcaster, and the controller
        // then receives that null as its announcer.
        return std::make_unique<DropDownProperty>(
            "Destination", PropertyEditor::hasLabel,
            std::make_unique<MidiOutputController>(
                editor.getActionHandler(), *mixer, accessors.create<AttrString>("device"),
                [&editor] { return editor.getMidiOutputNames(); }, announcer),
            component::makeRoundedDropDown());
    }
};
} // namespace

std::unique_ptr<ModuleProperties> makeMidiInputProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<MidiInputProperties>(display, editor, op, helpText);
}

std::unique_ptr<ModuleProperties> makeMidiOutputProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<MidiOutputProperties>(display, editor, op, helpText);
}
