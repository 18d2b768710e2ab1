/*
 * Makes the sheets of operators that add a single parameter row of their own. Each public maker
 * passes a row maker to makeSheet(), which wraps it in a callback for makeParameterSheet(); the
 * row is built when that callback runs, from accessors that find the operator's attribute by patch
 * and operator id. Edits then travel from the widget through a controller to the editor's
 * ActionHandler as undoable actions. The key row does this itself, without a separate controller,
 * and also listens to its attribute so that outside changes reach the display.
 */
#include "ui/sheets/modules/GeneralOperatorSheets.h"

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/NotifyAction.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/ParameterSheet.h"
#include "ui/sheets/modules/Reachable.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttributeRelay.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/controls/KeyMapDisplay.h"
#include "widgets/controls/StyledTextEditor.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ReturnCommitsTextProperty.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"
#include "widgets/properties/TextProperty.h"

#include <functional>

namespace
{
using ParameterRowMaker = std::function<std::unique_ptr<PropertyEditor>(
    ModuleSheetEditor&, const OperatorAttributeAccessorFactory&)>;

/** The "Key" row: the key-press display over the operator's "key", in the key's text form. */
class KeyPressProperty : public PropertyEditor,
                         private components::KeyMapDisplay::Listener,
                         private AttributeRelay::Listener
{
public:
    // The initialisers depend on the member order: the display is fetched from the component the
    // base class already owns, and the accessor must be in place before key is bound to the
    // attribute it finds. Declaring key ahead of accessor would dereference an unset pointer.
    KeyPressProperty(ActionHandler& handler, std::shared_ptr<Accessor<AttrString>> access)
        : PropertyEditor("Key", 1, std::make_unique<components::KeyMapDisplay>(), 200, 30),
          display(static_cast<components::KeyMapDisplay&>(*getEditorComponent())),
          accessor(std::move(access)), key(*accessor->get()), handler(handler)
    {
        // The stored key is shown before this row registers as a listener, so filling the display
        // is not taken for an edit by the user.
        display.setKeyPress(juce::KeyPress::createFromDescription(key.getValue()), false);
        display.addListener(this);
        relay.add(key);
    }

    // The display belongs to the base class, which is destroyed after this body, so it still
    // exists here to be unregistered from.
    ~KeyPressProperty() override { display.removeListener(this); }

    void resized() override
    {
        // Keeps 3 pixels free above and below: a row 30 high gives a display 24 high. Below a
        // height of 6 the subtraction would go negative, so it stops at 0. The width stays 200
        // however wide the row is.
        const auto area = getEditorBounds();
        display.setBounds(area.getX(), area.getY() + 3, 200, juce::jmax(area.getHeight() - 6, 0));
    }

    components::KeyMapDisplay& getDisplay() const noexcept { return display; }

private:
    void keyPressChanged(const juce::KeyPress& pressed) override
    {
        // The module may have left the patch while its sheet is still up.
        if (!sheetrows::isReachable(*accessor))
            return;
        // The text stored is the form createFromDescription() reads back, so both directions must
        // keep using the same pair of functions. The old value is read now, before the action
        // runs, and the action receives the shared accessor rather than the key reference, so it
        // does not depend on this row staying open.
        handler.performAction(attribute::SetValueAction<AttrString>::make(
                                  accessor->get()->getValue(), pressed.getTextDescription(), accessor),
                              false);
    }

    void attributeChanged(PersistableAttribute&) override
    {
        // Reads the attribute again instead of remembering the last key pressed, so a change made
        // elsewhere, such as an undo, shows up too.
        display.setKeyPress(juce::KeyPress::createFromDescription(key.getValue()), false);
    }

    components::KeyMapDisplay& display;
    std::shared_ptr<Accessor<AttrString>> accessor;
    AttrString& key;
    ActionHandler& handler;
    // Declared last and therefore destroyed first, while the accessor and the references above are
    // still there.
    AttributeRelay relay{*this};
};

/**
    A send's or receive's "Label": the edit is wrapped so that the patch
    broadcasts after it and after its undo, and the links by label are found
    again.
*/
class LabelController : public TextAttributeController
{
public:
    LabelController(std::shared_ptr<Accessor<AttrString>> accessor, ActionHandler& handler, Patch& patch)
        : TextAttributeController(std::move(accessor), handler), patch(patch)
    {
    }

private:
    std::shared_ptr<AbstractAction> wrap(std::shared_ptr<AbstractAction> edit) override
    {
        return makeNotifyAction(patch, std::move(edit));
    }

    Patch& patch;
};

// Has the signature of a ParameterRowMaker, so the makers below can pass it as it is. The operator
// must have an AttrBool called "matchNotes".
std::unique_ptr<PropertyEditor> makeMatchNotesRow(ModuleSheetEditor& editor,
                                                  const OperatorAttributeAccessorFactory& accessors)
{
    return std::make_unique<BoolProperty>(
        "Match Notes", 1,
        std::make_unique<BoolAttributeController>(accessors.create<AttrBool>("matchNotes"),
                                                  SyncNotification(), editor.getActionHandler()));
}

// Label and name are captured by value because the returned maker is called after this function
// has ended; references to the arguments could dangle by then. The label is only the title, while
// the name selects the attribute and must match it exactly.
ParameterRowMaker makeIntSpinnerRow(const juce::String& label, const juce::String& name)
{
    return [label, name](ModuleSheetEditor& editor,
                         const OperatorAttributeAccessorFactory& accessors) -> std::unique_ptr<PropertyEditor>
    {
        return std::make_unique<SpinnerProperty>(label, 1,
                                                 std::make_unique<SpinnerController<CnAttrInt>>(
                                                     accessors.create<CnAttrInt>(name), SyncNotification(),
                                                     editor.getActionHandler(), juce::String(), 1.0),
                                                 component::makeStandardSpinner());
    };
}

// Adapts a maker of one row to the list of rows that makeParameterSheet() expects. makeRow is
// copied into the callback, which may run after this call returns. The accessors are built from
// the editor and operator handed to the callback, not from the ones given here.
std::unique_ptr<ModuleProperties> makeSheet(Operator& op, PropertiesDisplay& display,
                                            ModuleSheetEditor& editor, bool withArgumentDefaults,
                                            ParameterRowMaker makeRow)
{
    return makeParameterSheet(op, display, editor, withArgumentDefaults,
                              [makeRow](ModuleSheetEditor& e, Operator& o)
                              {
                                  ParameterSheet::Rows rows;
                                  // The row is a move-only unique_ptr, so it is pushed into the
                                  // list; a braced list would try to copy it.
                                  rows.push_back(
                                      makeRow(e, OperatorAttributeAccessorFactory(e.getPatch(), o.getId())));
                                  return rows;
                              });
}
} // namespace

std::unique_ptr<ModuleProperties> makeKeyPressProperties(Operator& op, PropertiesDisplay& display,
                                                         ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, false,
                     [](ModuleSheetEditor& e,
                        const OperatorAttributeAccessorFactory& accessors) -> std::unique_ptr<PropertyEditor>
                     {
                         // Shared ownership is needed because the row keeps the accessor while
                         // every action it performs is given it as well.
                         std::shared_ptr<Accessor<AttrString>> accessor = accessors.create<AttrString>("key");
                         return std::make_unique<KeyPressProperty>(e.getActionHandler(), std::move(accessor));
                     });
}

std::unique_ptr<ModuleProperties> makeTypeCheckProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, false,
                     [](ModuleSheetEditor& e,
                        const OperatorAttributeAccessorFactory& accessors) -> std::unique_ptr<PropertyEditor>
                     {
                         // Multi-line mode lets a long expression wrap, and turning off new lines
                         // for Return leaves that key free to commit. The row keeps its concrete
                         // type until that call is made and is converted to PropertyEditor only on
                         // return.
                         auto row = std::make_unique<ReturnCommitsTextProperty>(
                             "Type Check", 1,
                             std::make_unique<TextAttributeController>(accessors.create<AttrString>("check"),
                                                                       e.getActionHandler()),
                             std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()),
                             TextProperty::Access::editable, TextProperty::Mode::multiLine);
                         row->setReturnKeyStartsNewLine(false);
                         return row;
                     });
}

std::unique_ptr<ModuleProperties> makeSendReceiveProperties(Operator& op, PropertiesDisplay& display,
                                                            ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, false,
                     [](ModuleSheetEditor& e,
                        const OperatorAttributeAccessorFactory& accessors) -> std::unique_ptr<PropertyEditor>
                     {
                         // Uses LabelController instead of the plain text controller because the
                         // patch has to be told of a label change. With the plain one the text
                         // would change but the links by label would not be looked up again.
                         return std::make_unique<TextProperty>(
                             "Label", 1,
                             std::make_unique<LabelController>(accessors.create<AttrString>("label"),
                                                               e.getActionHandler(), e.getPatch()),
                             std::unique_ptr<juce::TextEditor>(makeStyledTextEditor()),
                             TextProperty::Access::editable);
                     });
}

std::unique_ptr<ModuleProperties> makeMidiMatchNotesProperties(Operator& op, PropertiesDisplay& display,
                                                               ModuleSheetEditor& editor)
{
    // Passing true asks for the argument defaults as well as the row made here; the sheets without
    // them pass false.
    return makeSheet(op, display, editor, true, makeMatchNotesRow);
}

std::unique_ptr<ModuleProperties> makeSetChannelProperties(Operator& op, PropertiesDisplay& display,
                                                           ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, true, makeMatchNotesRow);
}

std::unique_ptr<ModuleProperties> makeSetKeyProperties(Operator& op, PropertiesDisplay& display,
                                                       ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, true, makeMatchNotesRow);
}

std::unique_ptr<ModuleProperties> makeCvOutProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    // No limits are given here: the spinner works on a CnAttrInt, and the range is the attribute's
    // own.
    return makeSheet(op, display, editor, false, makeIntSpinnerRow("Channel", "channel"));
}

std::unique_ptr<ModuleProperties> makeParameterProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, false, makeIntSpinnerRow("Parameter", "parameter"));
}
