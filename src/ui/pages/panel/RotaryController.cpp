/*
 * Connects a rotary widget to its operator's value and style attributes. Attribute changes reach
 * the widget through the base class, while drag callbacks go to the gesture, whose hooks store
 * values live and record the undo step.
 */
#include "ui/pages/panel/RotaryController.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// These names must cover what pushStyle reads, because the base restyles the rotary only for
// attributes it watches.
const char* const rotaryStyleNames[] = {
    "trackRadius",      "trackWidth",     "trackColour", "trackFillWidth", "trackFillColour",
    "trackFillStart",   "dialRadius",     "borderWidth", "borderColour",   "dialColour",
    "notchStartRadius", "notchEndRadius", "notchWidth",  "notchColour"};
} // namespace

// The hooks capture this controller and use the base's value and widget, which are already set up
// when the gesture is built.
RotaryController::RotaryController(const PanelServices& s, RotaryOperator& rotaryOp)
    : RangedValueController(s, rotaryOp, rotaryStyleNames), gesture(liveValueHooks())
{
    pushValue();
    pushStyle();
    widget->addListener(this);
}

RotaryController::~RotaryController()
{
    // The rotary's callbacks go to the gesture, so it is detached here, before that member is
    // destroyed.
    widget->removeListener(this);
}

void RotaryController::pushStyle()
{
    auto number = [this](const char* name) { return (float)find<CnAttrDouble>(name).getValue(); };
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    TavRotary::Style style;
    style.trackRadius = number("trackRadius");
    style.trackWidth = number("trackWidth");
    style.trackFillWidth = number("trackFillWidth");
    style.trackColour = colour("trackColour");
    style.trackFillColour = colour("trackFillColour");
    // This one is an AttrDouble, not a CnAttrDouble like the other numbers, so it cannot go
    // through the number helper.
    style.trackFillStart = (float)find<AttrDouble>("trackFillStart").getValue();
    style.dialRadius = number("dialRadius");
    style.borderWidth = number("borderWidth");
    style.borderColour = colour("borderColour");
    style.dialColour = colour("dialColour");
    style.notchStartRadius = number("notchStartRadius");
    style.notchEndRadius = number("notchEndRadius");
    style.notchWidth = number("notchWidth");
    style.notchColour = colour("notchColour");
    widget->setStyle(style);
}

} // namespace panel
