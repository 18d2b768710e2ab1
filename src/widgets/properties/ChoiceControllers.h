#pragma once

#include "foundation/notification/SignalReceiver.h"
#include "widgets/properties/AttributeController.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/DropDownProperty.h"
#include "widgets/properties/TextProperty.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

#include <vector>

/**
    The drop-down row over an AttrEnum that every enumeration row uses: item i
    has id i and the i-th text, built once when the controller is made (the
    texts usually come from the attribute's converter, see makeConverterChoices).
    The selection is the enumeration's index. A choice performs one undoable set
    at once, never melded; an id that no item has does nothing, since the
    attribute would otherwise clamp it onto some other choice. Watches the
    attribute through the notification given and broadcasts on every change.
    Message thread.
*/
class DropDownController : public AttributeController<DropDownProperty::Controller, AttrEnum>
{
public:
    DropDownController(std::shared_ptr<Accessor<AttrEnum>> accessor, const juce::StringArray& choices,
                       const Notification& notification, ActionHandler& handler);

    /** The same controller, arguments in the order the enumeration sheets hold them. */
    DropDownController(ActionHandler& handler, std::shared_ptr<Accessor<AttrEnum>> accessor,
                       const juce::StringArray& choices, const Notification& notification);

    std::vector<DropDown::Item> getItems() override { return items; }
    int getSelectedItem() const override { return attribute->getValue(); }
    void setSelectedItem(int itemId) override;

private:
    std::vector<DropDown::Item> items;
};

/** A check-box row over an AttrBool: every click performs one undoable set, never melded. Message thread. */
class BoolAttributeController : public AttributeController<BoolProperty::Controller, AttrBool>
{
public:
    BoolAttributeController(std::shared_ptr<Accessor<AttrBool>> accessor, const Notification& notification,
                            ActionHandler& handler);

    bool getValue() override { return attribute->getValue(); }
    void setValue(bool value) override;
};

/** As BoolAttributeController, and the operator is signalled after every perform and undo. */
class SignallingBoolAttributeController : public AttributeController<BoolProperty::Controller, AttrBool>
{
public:
    SignallingBoolAttributeController(std::shared_ptr<Accessor<AttrBool>> accessor,
                                      std::shared_ptr<Accessor<signals::SignalReceiver>> receiver,
                                      const Notification& notification, ActionHandler& handler);

    bool getValue() override { return attribute->getValue(); }
    void setValue(bool value) override;

private:
    std::shared_ptr<Accessor<signals::SignalReceiver>> receiver;
};

/**
    A text row over an AttrString, always watched synchronously: a committed
    text performs one undoable set, melding with a quick earlier edit. Message
    thread.
*/
class TextAttributeController : public AttributeController<TextProperty::Controller, AttrString>
{
public:
    TextAttributeController(std::shared_ptr<Accessor<AttrString>> accessor, ActionHandler& handler);

    juce::String getValue() const override { return attribute->getValue(); }
    void setValue(const juce::String& text) override;

protected:
    virtual std::shared_ptr<AbstractAction> wrap(std::shared_ptr<AbstractAction> edit) { return edit; }
};

/** As TextAttributeController, and the operator is signalled after every perform and undo. */
class SignallingTextAttributeController : public TextAttributeController
{
public:
    SignallingTextAttributeController(std::shared_ptr<Accessor<AttrString>> accessor,
                                      std::shared_ptr<Accessor<signals::SignalReceiver>> receiver,
                                      ActionHandler& handler);

private:
    std::shared_ptr<AbstractAction> wrap(std::shared_ptr<AbstractAction> edit) override;

    std::shared_ptr<Accessor<signals::SignalReceiver>> receiver;
};

/**
    A colour row over a ColourProperty, always watched synchronously. The picker
    sets the colour live; the end of the change performs one undoable edit from
    the colour at its start, never melded, and none when the colour came back
    to where it started. Message thread.
*/
class ColourAttributeController : public AttributeController<ColourSwatchProperty::Controller, ColourProperty>
{
public:
    ColourAttributeController(ActionHandler& handler, std::shared_ptr<Accessor<ColourProperty>> accessor,
                              bool hasAlpha);

    bool hasAlpha() override { return alpha; }
    void beginColourChange() override { savedColour = getColour(); }
    void setColour(juce::Colour colour) override { attribute->setColour(colour); }
    void endColourChange() override;
    juce::Colour getColour() const override { return attribute->getColour(); }

private:
    juce::Colour savedColour;
    const bool alpha;
};
