/*
 * Ties a two-state button to a boolean attribute in both directions. A click arrives in
 * toggleStateChanged() and is committed as an action on the attribute, while a change of the
 * attribute arrives in attributeChanged() and sets the button. Style attributes flow one way,
 * through pushStyle().
 */
#include "ui/pages/panel/ToggleButtonController.h"

#include "operators/panel/ButtonOperators.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// These are the names pushStyle() reads; a style attribute added there must be added here too, or
// its changes go unnoticed.
const char* const toggleStyleNames[] = {"borderWidth",  "borderColour",  "radius",        "fontSize",
                                        "fontStyle",    "offFillColour", "offTextColour", "offLabel",
                                        "onFillColour", "onTextColour",  "onLabel"};
} // namespace

ToggleButtonController::ToggleButtonController(const PanelServices& s, ToggleButtonOperator& toggleOp)
    : ControllerBase(s, toggleOp), button(own(std::make_unique<MappableComponent<TavToggleButton>>(
                                       valueTarget(), s.localMappings, s.shortcuts))),
      valueAccessor(accessor<AttrBool>("value")), value(*valueAccessor->get())
{
    // State and style are set before the button gets its listener, so the initial value cannot
    // come back as a commit.
    button->setToggleState(value.getValue(), false);
    pushStyle();

    for (auto* name : toggleStyleNames)
        relay.add(find<PersistableAttribute>(name));
    button->addListener(this);
    relay.addAsync(value, s.subscriptions);
}

ToggleButtonController::~ToggleButtonController()
{
    button->removeListener(this);
}

void ToggleButtonController::attributeChanged(PersistableAttribute& changed)
{
    // Compared by address: value is the very object given to the relay, so any other attribute
    // reported here is a style one.
    if (&changed == &value)
        button->setToggleState(value.getValue(), false);
    else
        pushStyle();
}

void ToggleButtonController::pushStyle()
{
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    TavToggleButton::Style style;
    style.face.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.face.borderColour = colour("borderColour");
    style.face.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.face.fontStyle = find<AttrEnum>("fontStyle").getValue();
    style.face.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    style.offFillColour = colour("offFillColour");
    style.offTextColour = colour("offTextColour");
    style.offLabel = find<AttrString>("offLabel").getValue();
    style.onFillColour = colour("onFillColour");
    style.onTextColour = colour("onTextColour");
    style.onLabel = find<AttrString>("onLabel").getValue();
    button->setStyle(style);
}

void ToggleButtonController::toggleStateChanged(mivo::ToggleButton*, bool on)
{
    // The old value is taken as the opposite of the new one, not read from the attribute: a click
    // that turns the button on records false to true.
    commit(attribute::SetValueAction<AttrBool>::make(!on, on, valueAccessor), true);
}

} // namespace panel
