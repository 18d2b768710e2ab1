/*
 * Connects property rows to undoable attributes. Each constructor resolves its attribute through
 * the base class and then starts watching it, so a change from an edit, an undo or elsewhere makes
 * the row read its value again. The setters do not write to the attribute themselves: they build
 * an action from the old value, the new value and the shared accessor, and hand it to the action
 * handler. Colours differ, since the live value is already in the attribute when its action is
 * made.
 */
#include "widgets/properties/ChoiceControllers.h"

#include "foundation/undo/WrapperAction.h"
#include "values/actions/SetColourAction.h"
#include "values/actions/SetValueAction.h"

DropDownController::DropDownController(std::shared_ptr<Accessor<AttrEnum>> access,
                                       const juce::StringArray& choices, const Notification& notification,
                                       ActionHandler& actions)
    : AttributeController(actions, std::move(access))
{
    // The position serves as both item id and enumeration index, so the order of choices must
    // match the order of the enumeration.
    for (int i = 0; i < choices.size(); ++i)
        items.push_back(DropDown::Item::item(i, choices[i], {}));

    notification.watch(*attribute, relay);
}

DropDownController::DropDownController(ActionHandler& actions, std::shared_ptr<Accessor<AttrEnum>> access,
                                       const juce::StringArray& choices, const Notification& notification)
    : DropDownController(std::move(access), choices, notification, actions)
{
}

void DropDownController::setSelectedItem(int itemId)
{
    // With three items, ids 0 to 2 pass, while -1 and 3 leave without creating an undo step.
    if (itemId < 0 || itemId >= static_cast<int>(items.size()))
        return;

    // The old value is read here, before the action runs, because undo needs the value from before
    // the edit.
    handler.performAction(attribute::SetValueAction<AttrEnum>::make(attribute->getValue(), itemId, accessor),
                          false);
}

BoolAttributeController::BoolAttributeController(std::shared_ptr<Accessor<AttrBool>> access,
                                                 const Notification& notification, ActionHandler& actions)
    : AttributeController(actions, std::move(access))
{
    notification.watch(*attribute, relay);
}

void BoolAttributeController::setValue(bool value)
{
    handler.performAction(attribute::SetValueAction<AttrBool>::make(attribute->getValue(), value, accessor),
                          false);
}

SignallingBoolAttributeController::SignallingBoolAttributeController(
    std::shared_ptr<Accessor<AttrBool>> access, std::shared_ptr<Accessor<signals::SignalReceiver>> signal,
    const Notification& notification, ActionHandler& actions)
    : AttributeController(actions, std::move(access)), receiver(std::move(signal))
{
    notification.watch(*attribute, relay);
}

void SignallingBoolAttributeController::setValue(bool value)
{
    // The set action is wrapped rather than followed by a separate signal, so undoing it signals
    // the receiver as well.
    handler.performAction(
        makeSignallingAction(
            attribute::SetValueAction<AttrBool>::make(attribute->getValue(), value, accessor), receiver),
        false);
}

TextAttributeController::TextAttributeController(std::shared_ptr<Accessor<AttrString>> access,
                                                 ActionHandler& actions)
    : AttributeController(actions, std::move(access))
{
    relay.add(*attribute);
}

// The edit passes through the virtual wrap(), which lets a derived controller add to the action
// without repeating how it is built. The final true permits melding; the other setters here pass
// false and keep each edit as its own step.
void TextAttributeController::setValue(const juce::String& text)
{
    handler.performAction(
        wrap(attribute::SetValueAction<AttrString>::make(attribute->getValue(), text, accessor)), true);
}

SignallingTextAttributeController::SignallingTextAttributeController(
    std::shared_ptr<Accessor<AttrString>> access, std::shared_ptr<Accessor<signals::SignalReceiver>> signal,
    ActionHandler& actions)
    : TextAttributeController(std::move(access), actions), receiver(std::move(signal))
{
}

std::shared_ptr<AbstractAction> SignallingTextAttributeController::wrap(std::shared_ptr<AbstractAction> edit)
{
    return makeSignallingAction(std::move(edit), receiver);
}

ColourAttributeController::ColourAttributeController(ActionHandler& actions,
                                                     std::shared_ptr<Accessor<ColourProperty>> access,
                                                     bool hasAlpha)
    : AttributeController(actions, std::move(access)), alpha(hasAlpha)
{
    relay.add(*attribute);
}

// Relies on beginColourChange() having stored the starting colour, as setColour() has been
// overwriting the attribute since then. A drag from black through grey to red therefore yields one
// action, from black to red.
void ColourAttributeController::endColourChange()
{
    const auto current = getColour();

    // Compares all four channels, so a change of alpha alone still counts as an edit.
    if (current.getARGB() == savedColour.getARGB())
        return;

    handler.performAction(makeSetColourAction(savedColour, current, accessor), false);
}
