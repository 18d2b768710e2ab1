/*
 * Builds the property sheet of a Lua module and the controllers that edit its pins. An edit
 * becomes an undoable action on a pin configuration or an attribute; the changed configuration
 * then reports back through a relay, and the sheet brings its rows into line. The number of pin
 * rows follows the pin counts, while the argument rows are remade after each change of the inlets.
 * Edits that take an inlet's argument row away also clear its text in the same compound action, so
 * that one undo restores both.
 */
#include "ui/sheets/script/LuaProperties.h"

#include "foundation/text/TextHelpers.h"
#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/CompoundAction.h"
#include "lua/module/LuaScriptOperator.h"
#include "patch/Patch.h"
#include "patch/pins/Arguments.h"
#include "ui/script/TavLuaEditorDialog.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/Reachable.h"
#include "ui/sheets/modules/RowMakers.h"
#include "ui/sheets/script/LuaPoolControllers.h"
#include "ui/sheets/script/LuaScriptProperty.h"
#include "values/actions/SetNumPinsAction.h"
#include "values/actions/SetPinTypeAction.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "values/pins/PinsConfig.h"
#include "widgets/buttons/PushButton.h"
#include "widgets/buttons/SvgPushButton.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

namespace
{
constexpr int dataPin = 0;
constexpr int midiPin = 1;

// Ids of the drop-down items, which are not the stored pin types. "Active Data" is a data pin with
// its active flag set, so an id has to be translated into a type and a flag before it is stored.
enum InletChoice
{
    dataChoice = 0,
    midiChoice = 1,
    activeDataChoice = 2
};

/** The action that clears the inlet's argument text, or null when it is empty already. */
std::shared_ptr<AbstractAction> clearArgument(Patch& patch, int operatorId, int inlet)
{
    // There is also nothing to clear when the patch no longer has the operator or the inlet has no
    // argument.
    auto* op = patch.findOperator(operatorId);
    if (op == nullptr || !op->getArguments().hasArgument(inlet))
        return {};
    const auto& arguments = op->getArguments();
    const auto text = arguments.getArgumentText(inlet);
    if (text.isEmpty())
        return {};
    // The present text goes in as the old value, which is what undo puts back.
    return attribute::SetValueAction<AttrString>::make(
        text, {},
        OperatorAttributeAccessorFactory(patch, operatorId)
            .create<AttrString>(arguments.getArgumentName(inlet)));
}
} // namespace

//==============================================================================
InletsPinController::InletsPinController(ActionHandler& handlerToUse, Patch& patchToUse, int id,
                                         std::shared_ptr<Accessor<PinsConfig>> access)
    : NumPinsController(handlerToUse, patchToUse, id, pinrows::inlets, {}, 0, access), handler(handlerToUse),
      patch(patchToUse), operatorId(id), accessor(std::move(access))
{
}

// Changes the number of inlets and clears the arguments of those removed, as one action. Going
// from 5 inlets to 3 clears the zero-based inlets 3 and 4; going up clears none, because the loop
// starts past its end.
void InletsPinController::setValue(double x)
{
    // Checked before get() is dereferenced below; an edit to something no longer reachable is
    // dropped.
    if (!sheetrows::isReachable(*accessor))
        return;
    const int current = accessor->get()->getNumPins();
    // The cast drops a fraction: 3.7 asks for 3 inlets.
    const int wanted = (int)x;
    if (wanted == current)
        return;

    // The parts are gathered first and performed together at the end, so clearArgument() reads the
    // texts while the inlets to be removed still exist.
    auto compound = std::make_shared<CompoundAction>();
    compound->add(makeSetNumPinsAction(wanted, accessor));
    for (int inlet = wanted; inlet < current; ++inlet)
        if (auto clear = clearArgument(patch, operatorId, inlet))
            compound->add(std::move(clear));
    // Passing true allows melding, so that quick steps of the spinner can become one undo step.
    handler.performAction(compound, true);
}

//==============================================================================
LuaPinTypeController::LuaPinTypeController(ActionHandler& handlerToUse, Patch& patch, int id, int direction,
                                           int pin, std::shared_ptr<Accessor<PinsConfig>> access)
    : PinTypeController(patch, id, direction, pin), handler(handlerToUse), accessor(std::move(access)),
      pins(*accessor->get())
{
    // This watches the configuration as a whole, so changes to other pins are reported as well.
    relay.add(pins);
}

InletPinController::InletPinController(ActionHandler& handler, Patch& patch, int id, int pin,
                                       std::shared_ptr<Accessor<PinsConfig>> access)
    : LuaPinTypeController(handler, patch, id, pinrows::inlets, pin, std::move(access))
{
}

std::vector<DropDown::Item> InletPinController::getItems()
{
    static const std::vector<DropDown::Item> items{DropDown::Item::item(dataChoice, "Data"),
                                                   DropDown::Item::item(midiChoice, "MIDI"),
                                                   DropDown::Item::item(activeDataChoice, "Active Data")};
    return items;
}

// MIDI is tested first, so a MIDI pin shows as MIDI whatever its active flag says. Otherwise type
// 0 gives "Data" when inactive and "Active Data" when active, and a type that is neither 0 nor 1
// also shows as "Active Data".
int InletPinController::getSelectedItem() const
{
    const int type = pins.getPinType(pin);
    if (type == midiPin)
        return midiChoice;
    return pins.isPinActive(pin) || type != dataPin ? activeDataChoice : dataChoice;
}

void InletPinController::setSelectedItem(int id)
{
    if (!sheetrows::isReachable(*accessor))
        return;
    auto compound = std::make_shared<CompoundAction>();
    // The item becomes a type and an active flag: "Data" is 0 and false, "MIDI" is 1 and false,
    // "Active Data" is 0 and true.
    compound->add(
        makeSetPinTypeAction(pin, id == midiChoice ? midiPin : dataPin, id == activeDataChoice, accessor));
    // Only plain data inlets get a row under "Argument Defaults". For the other two choices a
    // remaining text would have no row to edit it, so it is cleared along with the change.
    if (id == midiChoice || id == activeDataChoice)
        if (auto clear = clearArgument(patch, operatorId, pin))
            compound->add(std::move(clear));
    // Melding is refused, so each choice can be undone by itself.
    handler.performAction(compound, false);
}

//==============================================================================
OutletPinTypeController::OutletPinTypeController(ActionHandler& handler, Patch& patch, int id, int pin,
                                                 std::shared_ptr<Accessor<PinsConfig>> access)
    : LuaPinTypeController(handler, patch, id, pinrows::outlets, pin, std::move(access))
{
}

std::vector<DropDown::Item> OutletPinTypeController::getItems()
{
    static const std::vector<DropDown::Item> items{DropDown::Item::item(dataChoice, "Data"),
                                                   DropDown::Item::item(midiChoice, "MIDI")};
    return items;
}

// Outlets offer two choices, so a type other than data shows as "MIDI" and the active flag is not
// consulted.
int OutletPinTypeController::getSelectedItem() const
{
    return pins.getPinType(pin) != dataPin ? midiChoice : dataChoice;
}

void OutletPinTypeController::setSelectedItem(int id)
{
    if (!sheetrows::isReachable(*accessor))
        return;
    // An outlet has no argument text to clear, so a single action is enough. The active flag is
    // stored as false.
    handler.performAction(makeSetPinTypeAction(pin, id == midiChoice ? midiPin : dataPin, false, accessor),
                          false);
}

//==============================================================================
namespace
{
class LuaProperties : public ModuleProperties,
                      private AttributeRelay::Listener,
                      private mivo::PushButton::Listener
{
public:
    LuaProperties(PropertiesDisplay& display, ModuleSheetEditor& editor, LuaScriptOperator& module)
        : ModuleProperties(display, editor, module), module(module)
    {
        // Changes can arrive from here on, before showProperties() has made the groups;
        // attributeChanged() ignores them until then.
        relay.add(module.getInletsConfig());
        relay.add(module.getOutletsConfig());
    }

    ~LuaProperties() override
    {
        // The display owns the button and may have dropped it first.
        if (fullScreenButton != nullptr)
            fullScreenButton->removeListener(this);
    }

    void showProperties() override
    {
        auto& editor = getModuleEditor();
        auto& patch = editor.getPatch();
        auto& handler = editor.getActionHandler();
        const int id = module.getId();
        const OperatorAttributeAccessorFactory accessors(patch, id);

        addGeneralRows(getGeneralGroup(), module, editor);
        addEventRows(getEventsGroup(), module, editor);
        addOperatorInfoRow(getReferenceGroup(), patch, id, handler);

        inletsGroup = addGroup("Inlets");
        // Has to be the group's first property, because rebuildPinRows() keeps that one and
        // removes the rest. The outlets below follow the same rule.
        inletsGroup->addProperty(makeCountRow(
            "Num Inlets", std::make_unique<InletsPinController>(handler, patch, id, pinsAccessor(true))));
        outletsGroup = addGroup("Outlets");
        outletsGroup->addProperty(makeCountRow(
            "Num Outlets", std::make_unique<NumPinsController>(handler, patch, id, pinrows::outlets,
                                                               std::set<int>{}, 0, pinsAccessor(false))));
        // These record what the rows are about to show, so that attributeChanged() can tell a new
        // count from other changes.
        shownInlets = module.getInletsConfig().getNumPins();
        shownOutlets = module.getOutletsConfig().getNumPins();
        rebuildPinRows(true, *inletsGroup, shownInlets);
        rebuildPinRows(false, *outletsGroup, shownOutlets);

        argumentDefaults = addGroup("Argument Defaults");
        // Needs the group made just above, which it clears and fills.
        updateArgProps();

        auto* scriptGroup = addGroup("Script");
        scriptGroup->addProperty(
            std::make_unique<LuaScriptProperty>(module, patch, handler, editor.getShortcuts()));
        auto fullScreen = component::makeSvgPushButton("plugin/full-screen.svg");
        fullScreen->setTooltip("Edit the script in a full-screen code editor");
        fullScreen->addListener(this);
        // Taken before ownership moves to the group below. It turns null by itself when the button
        // is deleted, which the destructor relies on.
        fullScreenButton = fullScreen.get();
        scriptGroup->addHeaderButton(std::move(fullScreen),
                                     [](mivo::SvgPushButton& button, juce::Rectangle<int> header) {
                                         // A header whose right edge is at 200 puts the button
                                         // from 178 to 198, 2 pixels short of the edge.
                                         button.setBounds(header.getRight() - 22, header.getY() + 2, 20, 20);
                                     });

        auto* memory = addGroup("Memory");
        memory->addProperty(std::make_unique<TextProperty>(
            "Memory Allocated", PropertyEditor::hasLabel,
            std::make_unique<LuaPoolSizeController>(handler, accessors.create<AttrInt>("poolSize")),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable));
        memory->addProperty(std::make_unique<TextProperty>(
            "Memory Used", PropertyEditor::hasLabel,
            std::make_unique<LuaPoolUsedController>(module, editor.getPerFrame()),
            std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::readOnly));
    }

private:
    static constexpr int pinRowFlags =
        PropertyEditor::hasLabel | PropertyEditor::indented | PropertyEditor::dim;

    // Makes a new accessor at each call, found through the patch and the module's id. The
    // controllers thus share the configuration but not the accessor.
    std::shared_ptr<Accessor<PinsConfig>> pinsAccessor(bool inlets) const
    {
        return OperatorAttributeAccessorFactory(getModuleEditor().getPatch(), module.getId())
            .create<PinsConfig>(inlets ? "inlets" : "outlets");
    }

    static std::unique_ptr<SpinnerProperty>
    makeCountRow(const juce::String& label, std::unique_ptr<SpinnerProperty::Controller> controller)
    {
        return std::make_unique<SpinnerProperty>(label, PropertyEditor::hasLabel, std::move(controller),
                                                 component::makeStandardSpinner());
    }

    // Remakes the name and type rows of one group, two for each pin, below its count row.
    void rebuildPinRows(bool inlets, PropertiesDisplay::Group& group, int count)
    {
        auto& editor = getModuleEditor();
        auto& patch = editor.getPatch();
        auto& handler = editor.getActionHandler();
        const juce::String name = inlets ? "inlets" : "outlets";

        // Removes from the end and stops at the count row, which is not remade here and may be the
        // very row whose edit led to this call.
        while (group.getNumProperties() > 1)
            group.removeProperty(group.getProperty(group.getNumProperties() - 1));

        for (int pin = 0; pin < count; ++pin)
        {
            // Labels count from 1 while controllers count from 0: pin 0 is shown as "#1".
            const auto prefix = "#" + juce::String(pin + 1);
            auto nameRow = std::make_unique<TextProperty>(
                prefix + " Name", pinRowFlags,
                std::make_unique<PinNameController>(handler, pin, pinsAccessor(inlets)),
                std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable);
            // The prefix keeps the ids of inlet and outlet rows apart, since both groups number
            // their pins from "#1".
            nameRow->getTextEditor().setComponentID(name + nameRow->getName());
            group.addProperty(std::move(nameRow));

            std::unique_ptr<DropDownProperty::Controller> type;
            if (inlets)
                type = std::make_unique<InletPinController>(handler, patch, module.getId(), pin,
                                                            pinsAccessor(true));
            else
                type = std::make_unique<OutletPinTypeController>(handler, patch, module.getId(), pin,
                                                                 pinsAccessor(false));
            auto typeRow = std::make_unique<DropDownProperty>(prefix + " Type", pinRowFlags, std::move(type),
                                                              component::makeRoundedDropDown());
            typeRow->getDropDown().setComponentID(name + typeRow->getName());
            group.addProperty(std::move(typeRow));
        }
    }

    // Remakes the argument rows from the present inlets. A change of name, type, active flag or
    // count can alter which rows exist or what they are called, so the group is emptied instead of
    // being patched.
    void updateArgProps()
    {
        auto& editor = getModuleEditor();
        const OperatorAttributeAccessorFactory accessors(editor.getPatch(), module.getId());
        auto& inlets = module.getInletsConfig();
        argumentDefaults->clear();
        for (int inlet = 0; inlet < inlets.getNumPins(); ++inlet)
        {
            // MIDI and active inlets are passed over but still count in the numbering: with a MIDI
            // inlet first and a plain data inlet second, the one row edits "Arg2".
            if (inlets.getPinType(inlet) != dataPin || inlets.isPinActive(inlet))
                continue;
            const auto name = "Arg" + juce::String(inlet + 1);
            auto row = std::make_unique<TextProperty>(
                text::toTitleCase(inlets.getPinName(inlet)), PropertyEditor::hasLabel,
                std::make_unique<TextAttributeController>(accessors.create<AttrString>(name),
                                                          editor.getActionHandler()),
                std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()), TextProperty::Access::editable);
            // The id is the argument's name and not the label, so it stays the same when the inlet
            // is renamed.
            row->getTextEditor().setComponentID(name);
            argumentDefaults->addProperty(std::move(row));
        }
    }

    // Follows changes to the two pin configurations, whether they come from this sheet, from undo
    // or from elsewhere.
    void attributeChanged(PersistableAttribute& changed) override
    {
        if (inletsGroup == nullptr)
            return;
        // Created before rows are removed and destroyed when the method returns, so it spans the
        // rebuilding and the layout after it.
        PropertiesDisplay::FocusKeeper keeper(getDisplay());
        // Comparing counts lets the existing rows, with a text editor that may be in use, survive
        // a mere change of name or type.
        if (module.getInletsConfig().getNumPins() != shownInlets)
        {
            shownInlets = module.getInletsConfig().getNumPins();
            rebuildPinRows(true, *inletsGroup, shownInlets);
        }
        if (module.getOutletsConfig().getNumPins() != shownOutlets)
        {
            shownOutlets = module.getOutletsConfig().getNumPins();
            rebuildPinRows(false, *outletsGroup, shownOutlets);
        }
        // A pin's name or type changes what the argument rows show, not only the count.
        if (&changed == &module.getInletsConfig())
            updateArgProps();
        // Comes last, so that one layout covers the changes to all three groups.
        getDisplay().updateLayout();
    }

    void pushButtonClicked(mivo::PushButton*) override
    {
        auto& editor = getModuleEditor();
        openLuaEditorDialog(module.getId(), editor.getPatch(), editor);
    }

    AttributeRelay relay{*this};
    LuaScriptOperator& module;
    // Null until showProperties() runs, which is how attributeChanged() knows whether there are
    // rows to update.
    PropertiesDisplay::Group* inletsGroup = nullptr;
    PropertiesDisplay::Group* outletsGroup = nullptr;
    PropertiesDisplay::Group* argumentDefaults = nullptr;
    // The number of pins the rows were last built for, which trails the module's own count until
    // attributeChanged() has run.
    int shownInlets = 0;
    int shownOutlets = 0;
    juce::Component::SafePointer<mivo::SvgPushButton> fullScreenButton;
};
} // namespace

std::unique_ptr<ModuleProperties> makeLuaProperties(Operator& op, PropertiesDisplay& display,
                                                    ModuleSheetEditor& editor)
{
    // The cast to a reference throws std::bad_cast for another kind of operator, so the caller
    // must pass a Lua script module.
    return std::make_unique<LuaProperties>(display, editor, dynamic_cast<LuaScriptOperator&>(op));
}
