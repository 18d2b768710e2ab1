/*
 * Ties the checkbox to the operator's attributes in both directions. A click is committed as an
 * edit of "value", and a change of the attribute, from undo for example, comes back through the
 * relay to the widget. The return path ends there, because setChecked() ignores an equal state and
 * notifies no listener.
 */
#include "ui/pages/panel/CheckboxController.h"

#include "operators/panel/ButtonOperators.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{

CheckboxController::CheckboxController(const PanelServices& s, CheckboxOperator& checkboxOp)
    : ControllerBase(s, checkboxOp), checkbox(own(std::make_unique<MappableComponent<CheckboxComp>>(
                                         valueTarget(), s.localMappings, s.shortcuts))),
      value(find<AttrBool>("value")), onBackground(find<ColourProperty>("onBackgroundColour")),
      onTick(find<ColourProperty>("onTickColour")), offBackground(find<ColourProperty>("offBackgroundColour"))
{
    checkbox->setChecked(value.getValue());
    pushColours();

    checkbox->addListener(this);
    relay.addAsync(value, s.subscriptions);
    relay.add(onBackground);
    relay.add(onTick);
    relay.add(offBackground);
}

CheckboxController::~CheckboxController()
{
    // The base class owns the widget and destroys it after this body, so the pointer is still
    // valid here.
    checkbox->removeListener(this);
}

void CheckboxController::attributeChanged(PersistableAttribute& changed)
{
    if (&changed == &value)
        checkbox->setChecked(value.getValue());
    else
        pushColours();
}

void CheckboxController::pushColours()
{
    // The order follows CheckboxComp::Colours (on, off, tick), which differs from the order of
    // this class's members.
    checkbox->setColours({onBackground.getColour(), offBackground.getColour(), onTick.getColour()});
}

void CheckboxController::checkboxChanged(CheckboxComp&, bool checked)
{
    // The widget has already flipped, but the attribute still holds the old value, which the
    // action needs for undo. False keeps each click a separate step.
    commit(attribute::SetValueAction<AttrBool>::make(value.getValue(), checked, accessor<AttrBool>("value")),
           false);
}

} // namespace panel
