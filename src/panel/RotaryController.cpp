/*
 * Connects a rotary widget to the attributes of its operator. The relay reports attribute changes,
 * which are copied into the widget as numbers or as style. Movements of the widget go to the
 * gesture object, which works on the attribute through the five callbacks built in the
 * constructor. Storing a value live and making an undo action are separate callbacks, so a drag
 * can change the value many times without an action for each change.
 */
#include "panel/RotaryController.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// The constructor registers these names with the relay, so a style attribute read in pushStyle has
// to be listed here for later changes to show.
const char* const rotaryStyleNames[] = {
    "trackRadius",      "trackWidth",     "trackColour", "trackFillWidth", "trackFillColour",
    "trackFillStart",   "dialRadius",     "borderWidth", "borderColour",   "dialColour",
    "notchStartRadius", "notchEndRadius", "notchWidth",  "notchColour"};
} // namespace

// The callbacks hold this and read the members only when called, so the gesture must not outlive
// the controller. The first two give the stored and the shown value, the third stores live, and
// the last two turn a start and an end value into an action.
RotaryController::RotaryController(const PanelServices& s, RotaryOperator& rotaryOp)
    : ControllerBase(s, rotaryOp), valueAccessor(accessor<AttrDouble>("value")),
      rotary(
          own(std::make_unique<MappableComponent<TavRotary>>(valueTarget(), s.localMappings, s.shortcuts))),
      value(find<AttrDouble>("value")), range(find<controller::Range>("range")),
      defaultValue(find<AttrDouble>("default")),
      gesture({[this] { return value.getValue(); }, [this] { return rotary->getValue(); },
               [this](double v)
               {
                   // Once the operator has left the patch, a late movement neither stores a value
                   // nor signals.
                   if (!isInPatch())
                       return;
                   // An equal value is not written again, which spares the listeners of the
                   // attribute, but the signal below still goes out: 0.5 over a stored 0.5 signals
                   // without a write.
                   if (v != value.getValue())
                       value.setValue(v);
                   signal();
               },
               [this](double from, double to)
               { record(attribute::SetValueAction<AttrDouble>::make(from, to, valueAccessor), false); },
               [this](double from, double to)
               { commit(attribute::SetValueAction<AttrDouble>::make(from, to, valueAccessor), false); }})
{
    for (auto* name : rotaryStyleNames)
        styleAttributes.push_back(&find<PersistableAttribute>(name));

    relay.addAsync(value, s.subscriptions);
    relay.addAsync(range, s.subscriptions);
    relay.add(defaultValue);
    for (auto* a : styleAttributes)
        relay.add(*a);

    // Both pushes come before addListener, so filling the widget cannot start or feed a gesture.
    pushValue();
    pushStyle();
    rotary->addListener(this);
}

RotaryController::~RotaryController()
{
    // The widget is silenced first; after that no movement can reach the gesture while the relay
    // is being emptied.
    rotary->removeListener(this);
    for (auto* a : styleAttributes)
        relay.remove(*a);
    relay.remove(value);
    relay.remove(range);
    relay.remove(defaultValue);
}

void RotaryController::attributeChanged(PersistableAttribute& changed)
{
    // Identity decides the branch: three known attributes carry numbers, and the rest of the
    // registered ones are style.
    if (&changed == &value || &changed == &range || &changed == &defaultValue)
        pushValue();
    else
        pushStyle();
}

void RotaryController::pushValue()
{
    rotary->setDefaultValue(defaultValue.getValue());
    const auto r = range.getRange();
    // The range precedes the value, so a value that fits only the new range does not meet the old
    // limits.
    rotary->setMinimum(r.minimum, false);
    rotary->setMaximum(r.maximum, false);
    rotary->setInterval(r.interval, false);
    rotary->setValue(value.getValue(), false);
    rotary->repaint();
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
    // This attribute is an AttrDouble, not a CnAttrDouble like the other numbers, so the helper
    // above cannot read it.
    style.trackFillStart = (float)find<AttrDouble>("trackFillStart").getValue();
    style.dialRadius = number("dialRadius");
    style.borderWidth = number("borderWidth");
    style.borderColour = colour("borderColour");
    style.dialColour = colour("dialColour");
    style.notchStartRadius = number("notchStartRadius");
    style.notchEndRadius = number("notchEndRadius");
    style.notchWidth = number("notchWidth");
    style.notchColour = colour("notchColour");
    rotary->setStyle(style);
}

} // namespace panel
