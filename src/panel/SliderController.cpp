/*
 * Connects a slider widget to the attributes of its operator. Attribute changes come in through
 * the relay and are copied to the widget by pushValue or pushStyle; drags go out through the
 * gesture, whose callbacks store the value, signal the operator and build the undo action. Besides
 * colours and sizes, the style also sets the direction of the slider and the margins of its hit
 * area, so a style change can alter how the widget reacts to the mouse.
 */
#include "panel/SliderController.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/AttrEnum.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// These are the attributes whose changes lead to pushStyle; one read there but not listed here
// would keep its first look.
const char* const sliderStyleNames[] = {"orientation",   "borderWidth",    "borderColour",   "trackRadius",
                                        "trackSize",     "trackColour",    "trackFillStart", "fillColour",
                                        "thumbMainSize", "thumbCrossSize", "thumbRadius",    "thumbColour",
                                        "thumbTrim"};
} // namespace

SliderController::SliderController(const PanelServices& s, SliderOperator& sliderOp)
    : ControllerBase(s, sliderOp),
      slider(
          own(std::make_unique<MappableComponent<TavSlider>>(valueTarget(), s.localMappings, s.shortcuts))),
      value(find<AttrDouble>("value")), range(find<controller::Range>("range")),
      defaultValue(find<AttrDouble>("default")),
      gesture(
          {[this] { return value.getValue(); }, [this] { return slider->getValue(); },
           [this](double v)
           {
               // A movement that arrives after the operator has left the patch is dropped whole,
               // without a write or a signal.
               if (!isInPatch())
                   return;
               // Writing only a different value avoids needless change messages, while the signal
               // still follows a repeated one.
               if (v != value.getValue())
                   value.setValue(v);
               signal();
           },
           [this](double from, double to) {
               // The value is already in the attribute by the end of a drag, so both ends come
               // from the gesture: a drag from 2 through 3 to 7 can become one action from 2 to 7.
               record(attribute::SetValueAction<AttrDouble>::make(from, to, accessor<AttrDouble>("value")),
                      false);
           },
           [this](double from, double to) {
               commit(attribute::SetValueAction<AttrDouble>::make(from, to, accessor<AttrDouble>("value")),
                      false);
           }})
{
    for (auto* name : sliderStyleNames)
        styleAttributes.push_back(&find<PersistableAttribute>(name));

    relay.addAsync(value, s.subscriptions);
    relay.addAsync(range, s.subscriptions);
    relay.add(defaultValue);
    for (auto* a : styleAttributes)
        relay.add(*a);

    // The widget gets its first values while nobody listens to it, so they are not taken for a
    // drag.
    pushValue();
    pushStyle();
    slider->addListener(this);
}

SliderController::~SliderController()
{
    // Removing the listener first keeps the widget from calling into a controller that is half
    // taken down.
    slider->removeListener(this);
    for (auto* a : styleAttributes)
        relay.remove(*a);
    relay.remove(value);
    relay.remove(range);
    relay.remove(defaultValue);
}

void SliderController::attributeChanged(PersistableAttribute& changed)
{
    // A new range or default also sends the current value again, since pushValue copies all three
    // together.
    if (&changed == &value || &changed == &range || &changed == &defaultValue)
        pushValue();
    else
        pushStyle();
}

void SliderController::pushValue()
{
    slider->setDefaultValue(defaultValue.getValue());
    const auto r = range.getRange();
    // Minimum, maximum and interval are set ahead of the value, which is then placed within the
    // current range.
    slider->setMinimum(r.minimum, false);
    slider->setMaximum(r.maximum, false);
    slider->setInterval(r.interval, false);
    slider->setValue(value.getValue(), false);
    slider->repaint();
}

void SliderController::pushStyle()
{
    auto number = [this](const char* name) { return (float)find<CnAttrDouble>(name).getValue(); };
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    const auto border = number("borderWidth");
    // The attribute and the widget number the directions the opposite way: 0 becomes 1, and any
    // other number becomes 0. The border width moves with it, so a border of 2 gives margins (2,
    // 0) for a stored 0 and (0, 2) otherwise.
    if (find<AttrEnum>("orientation").getValue() == 0)
    {
        slider->setOrientation(1);
        slider->setHitMargins(border, 0.0f);
    }
    else
    {
        slider->setOrientation(0);
        slider->setHitMargins(0.0f, border);
    }

    TavSlider::Style style;
    style.borderWidth = border;
    style.borderColour = colour("borderColour");
    style.trackRadius = number("trackRadius");
    style.trackSize = number("trackSize");
    style.trackColour = colour("trackColour");
    style.fillColour = colour("fillColour");
    // Read directly because its type is AttrDouble, while the helper looks up CnAttrDouble.
    style.trackFillStart = (float)find<AttrDouble>("trackFillStart").getValue();
    style.thumbMainSize = number("thumbMainSize");
    style.thumbCrossSize = number("thumbCrossSize");
    style.thumbRadius = number("thumbRadius");
    style.thumbColour = colour("thumbColour");
    style.thumbTrim = number("thumbTrim");
    slider->setStyle(style);
    // JUCE calls resized by itself only when the size changes. A new direction or thumb size
    // leaves the bounds alone, so the layout is asked for here, after the style is in place.
    slider->resized();
    slider->repaint();
}

} // namespace panel
