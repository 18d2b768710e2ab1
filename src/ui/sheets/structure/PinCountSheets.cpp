/*
 * Assembles the property sheets of modules whose number of pins can be edited. A CountedPins value
 * describes one count row, and makeCountRow() turns it into a spinner whose controller edits the
 * named attribute. PinCountSheet::showProperties() adds the common rows in a fixed order and then
 * calls addOwnGroups(), where the subclasses place their count row and any extra rows. The makers
 * at the end only pick the subclass and its pins; no row exists until showProperties() is called.
 */
#include "ui/sheets/structure/PinCountSheets.h"

#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ReturnCommitsTextProperty.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
/** Which pins a count row counts: the side, the pins left out and the pin the count starts at. */
struct CountedPins
{
    // The three texts are bare pointers that the struct does not own. They point at string
    // literals, which live as long as the program, so copies of the struct stay valid.
    const char* group;
    const char* label;
    const char* attribute;
    // Has to name the same side as `attribute`; otherwise the cables of one side would limit the
    // count of the other.
    int direction;
    std::set<int> ignored;
    int firstVariable;
};

// Side, attribute and texts are fixed together here and in inletsCounted(), so a caller cannot mix
// them up and chooses only which pins count.
CountedPins outletsCounted(std::set<int> ignored, int firstVariable)
{
    return {"Outlets", "Num Outlets", "numOutlets", pinrows::outlets, std::move(ignored), firstVariable};
}

CountedPins inletsCounted(std::set<int> ignored, int firstVariable)
{
    return {"Inlets", "Num Inlets", "numInlets", pinrows::inlets, std::move(ignored), firstVariable};
}

// The label is passed apart from the one in `pins`, which lets the template show its inlet count
// as "Placeholders". The accessor is tied to the operator's id in the editor's patch, so the row
// edits that operator's attribute.
std::unique_ptr<SpinnerProperty> makeCountRow(const juce::String& label, const CountedPins& pins,
                                              Operator& op, ModuleSheetEditor& editor)
{
    auto accessor =
        OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<CnAttrInt>(pins.attribute);
    return std::make_unique<SpinnerProperty>(
        label, PropertyEditor::hasLabel,
        std::make_unique<NumPinsSpinnerController>(editor.getActionHandler(), editor.getPatch(), op.getId(),
                                                   pins.direction, pins.ignored, pins.firstVariable,
                                                   std::move(accessor)),
        component::makeStandardSpinner());
}

std::unique_ptr<PropertyEditor> makeMatchNotesRow(Operator& op, ModuleSheetEditor& editor)
{
    return std::make_unique<BoolProperty>(
        "Match Notes", PropertyEditor::hasLabel,
        std::make_unique<BoolAttributeController>(
            OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<AttrBool>("matchNotes"),
            SyncNotification(), editor.getActionHandler()));
}

/**
    The family's common sheet: the general and event rows and the help text,
    the argument defaults for the kinds that show them, then the kind's own
    groups.
*/
class PinCountSheet : public ModuleProperties
{
public:
    // Only stores its arguments. Rows cannot be added here, since addOwnGroups() is still pure at
    // this point and the subclass's members are not yet constructed.
    PinCountSheet(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                  const juce::String& helpText, bool withArgumentDefaults)
        : ModuleProperties(display, editor, op), helpText(helpText),
          withArgumentDefaults(withArgumentDefaults)
    {
    }

    void showProperties() override
    {
        auto& editor = getModuleEditor();
        auto& op = getOperator();
        addGeneralRows(getGeneralGroup(), op, editor);
        addEventRows(getEventsGroup(), op, editor);
        addHelpTextRow(getReferenceGroup(), helpText);
        // The template sheet passes false and the other two kinds pass true. The call stands
        // before addOwnGroups() so that the defaults come above the kind's own groups.
        if (withArgumentDefaults)
            addDefaultArgProps(op, *this, editor);
        addOwnGroups();
    }

protected:
    virtual void addOwnGroups() = 0;

private:
    const juce::String helpText;
    const bool withArgumentDefaults;
};

/** One group holding the count row: the order, data switch and tuple unpacking sheets. */
class CountGroupProperties : public PinCountSheet
{
public:
    CountGroupProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                         const juce::String& helpText, CountedPins pins)
        : PinCountSheet(display, editor, op, helpText, true), pins(std::move(pins))
    {
    }

private:
    void addOwnGroups() override
    {
        // Group and label both come from `pins`, so the outlet and the inlet sheet share this
        // class and differ only in the value their makers pass.
        addGroup(pins.group)->addProperty(makeCountRow(pins.label, pins, getOperator(), getModuleEditor()));
    }

    // Held by value because the maker's temporary is long gone when showProperties() reads it.
    const CountedPins pins;
};

/** The MIDI switches: "Match Notes" under "Parameters", then the count group. */
class MidiSwitchProperties : public PinCountSheet
{
public:
    MidiSwitchProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                         const juce::String& helpText, CountedPins pins)
        : PinCountSheet(display, editor, op, helpText, true), pins(std::move(pins))
    {
    }

private:
    // "Parameters" is added first, which keeps it ahead of the pin group whichever side the switch
    // counts.
    void addOwnGroups() override
    {
        auto& op = getOperator();
        auto& editor = getModuleEditor();
        addGroup("Parameters")->addProperty(makeMatchNotesRow(op, editor));
        addGroup(pins.group)->addProperty(makeCountRow(pins.label, pins, op, editor));
    }

    const CountedPins pins;
};

/** "Placeholders" and the template's "Value", both under "Parameters". */
class TemplateProperties : public PinCountSheet
{
public:
    TemplateProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, Operator& op,
                       const juce::String& helpText)
        : PinCountSheet(display, editor, op, helpText, false)
    {
    }

private:
    void addOwnGroups() override
    {
        auto& op = getOperator();
        auto& editor = getModuleEditor();
        auto* parameters = addGroup("Parameters");
        // Inlet 0 is left out and the count starts at inlet 1, so 3 placeholders stand for inlets
        // 1 to 3. The attribute edited is still "numInlets".
        parameters->addProperty(makeCountRow("Placeholders", inletsCounted({0}, 1), op, editor));

        auto value = std::make_unique<ReturnCommitsTextProperty>(
            "Value", PropertyEditor::hasLabel,
            std::make_unique<TextAttributeController>(
                OperatorAttributeAccessorFactory(editor.getPatch(), op.getId()).create<AttrString>("value"),
                editor.getActionHandler()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable,
            TextProperty::Mode::multiLine);
        // In a multi-line text Return would otherwise break the line; switched off, the key is
        // free to commit. This has to happen before the move below, after which `value` is null.
        value->setReturnKeyStartsNewLine(false);
        parameters->addProperty(std::move(value));
    }
};
} // namespace

std::unique_ptr<ModuleProperties> makeDynamicOutletsProperties(Operator& op, PropertiesDisplay& display,
                                                               ModuleSheetEditor& editor,
                                                               std::set<int> ignored, int firstVariable)
{
    auto helpText = getModuleHelpText(op);
    // `ignored` arrives by value and is moved through outletsCounted() into the sheet, so it must
    // not be read after this statement.
    return std::make_unique<CountGroupProperties>(display, editor, op, helpText,
                                                  outletsCounted(std::move(ignored), firstVariable));
}

std::unique_ptr<ModuleProperties> makeDynamicInletsProperties(Operator& op, PropertiesDisplay& display,
                                                              ModuleSheetEditor& editor,
                                                              std::set<int> ignored, int firstVariable)
{
    auto helpText = getModuleHelpText(op);
    return std::make_unique<CountGroupProperties>(display, editor, op, helpText,
                                                  inletsCounted(std::move(ignored), firstVariable));
}

std::unique_ptr<ModuleProperties> makeMidiN1Properties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    // Inlet 0 is the control: a cable there does not hold the count up. Counting starts at 1, so a
    // cable in inlet 3 keeps the count at 3 or more.
    return std::make_unique<MidiSwitchProperties>(display, editor, op, helpText, inletsCounted({0}, 1));
}

std::unique_ptr<ModuleProperties> makeMidi1NProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    // No outlet is left out and counting starts at 0, so a cable in outlet 3 keeps the count at 4
    // or more, one higher than the same pin number gives on the inlet side.
    return std::make_unique<MidiSwitchProperties>(display, editor, op, helpText, outletsCounted({}, 0));
}

std::unique_ptr<ModuleProperties> makeTemplateProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    auto helpText = getModuleHelpText(op);
    // No pins are passed, since the template fixes its counting rule where it makes the row, in
    // addOwnGroups().
    return std::make_unique<TemplateProperties>(display, editor, op, helpText);
}
