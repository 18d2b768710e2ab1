/*
 * Connects a slider operator's attributes to a TavSlider. Attribute values flow to the widget
 * through pushValue() and pushStyle(), and drags flow back through the range listener into the
 * gesture. The constructor fills the widget first and listens afterwards, so its own pushes cannot
 * arrive as drags.
 */
#include "ui/pages/panel/SliderController.h"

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
// Each name here is also read in pushStyle(). The list goes to the base class, so a new style
// attribute needs an entry in both places.
const char* const sliderStyleNames[] = {"orientation",   "borderWidth",    "borderColour",   "trackRadius",
                                        "trackSize",     "trackColour",    "trackFillStart", "fillColour",
                                        "thumbMainSize", "thumbCrossSize", "thumbRadius",    "thumbColour",
                                        "thumbTrim"};
} // namespace

SliderController::SliderController(const PanelServices& s, SliderOperator& sliderOp)
    : RangedValueController(s, sliderOp, sliderStyleNames), gesture(liveValueHooks())
{
    pushValue();
    pushStyle();
    widget->addListener(this);
}

SliderController::~SliderController()
{
    widget->removeListener(this);
}

void SliderController::pushStyle()
{
    auto number = [this](const char* name) { return (float)find<CnAttrDouble>(name).getValue(); };
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    const auto border = number("borderWidth");
    if (find<AttrEnum>("orientation").getValue() == 0)
    {
        // The two numberings are opposite: attribute 0 becomes widget orientation 1, which
        // TavSlider lays out along x, and any other value becomes 0, along y. The border margin
        // follows the slider's main axis.
        widget->setOrientation(1);
        widget->setHitMargins(border, 0.0f);
    }
    else
    {
        widget->setOrientation(0);
        widget->setHitMargins(0.0f, border);
    }

    TavSlider::Style style;
    style.borderWidth = border;
    style.borderColour = colour("borderColour");
    style.trackRadius = number("trackRadius");
    style.trackSize = number("trackSize");
    style.trackColour = colour("trackColour");
    style.fillColour = colour("fillColour");
    // This one is an AttrDouble, not a CnAttrDouble like the sizes, so the number helper does not
    // fit.
    style.trackFillStart = (float)find<AttrDouble>("trackFillStart").getValue();
    style.thumbMainSize = number("thumbMainSize");
    style.thumbCrossSize = number("thumbCrossSize");
    style.thumbRadius = number("thumbRadius");
    style.thumbColour = colour("thumbColour");
    style.thumbTrim = number("thumbTrim");
    widget->setStyle(style);
    // setStyle() returns early when the style is equal, and orientation is not part of the style.
    // A change of orientation alone therefore needs this explicit layout and repaint.
    widget->resized();
    widget->repaint();
}

} // namespace panel
