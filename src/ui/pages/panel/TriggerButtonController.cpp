/*
 * Passes a button's press and release to its operator and keeps the button's look in step with the
 * style attributes. Unlike a value control it commits no action, so the two mouse callbacks call
 * the operator directly. Any watched attribute that changes leads to pushStyle(), which rebuilds
 * the whole style.
 */
#include "ui/pages/panel/TriggerButtonController.h"

#include "operators/panel/ButtonOperators.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// Must match the names read in pushStyle(), since only the attributes listed here trigger it.
const char* const triggerStyleNames[] = {"borderWidth", "borderColour", "radius",   "fillColour",
                                         "textColour",  "label",        "fontSize", "fontStyle"};
} // namespace

TriggerButtonController::TriggerButtonController(const PanelServices& s, SignalButtonOperator& triggerOp)
    : ControllerBase(s, triggerOp), button(own(std::make_unique<MappableComponent<TavPushButton>>(
                                        valueTarget(), s.localMappings, s.shortcuts))),
      buttonOp(triggerOp)
{
    button->addListener(this);
    pushStyle();
    for (auto* name : triggerStyleNames)
        relay.add(find<PersistableAttribute>(name));
}

TriggerButtonController::~TriggerButtonController()
{
    // Done in the destructor body, while the listener part of this object still exists.
    button->removeListener(this);
}

void TriggerButtonController::pushButtonDown(mivo::PushButton*)
{
    // The operator is driven only while it is in the patch; otherwise the press is dropped. The
    // release makes the same test for itself, as the answer may have changed while the button was
    // held.
    if (isInPatch())
        buttonOp.press();
}

void TriggerButtonController::pushButtonUp(mivo::PushButton*)
{
    if (isInPatch())
        buttonOp.release();
}

void TriggerButtonController::pushStyle()
{
    TavPushButton::Style style;
    style.face.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.face.borderColour = find<ColourProperty>("borderColour").getColour();
    style.face.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.face.fontStyle = find<AttrEnum>("fontStyle").getValue();
    style.face.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    style.fillColour = find<ColourProperty>("fillColour").getColour();
    style.textColour = find<ColourProperty>("textColour").getColour();
    style.label = find<AttrString>("label").getValue();
    button->setStyle(style);
}

} // namespace panel
