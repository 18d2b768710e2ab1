/*
 * Shows a rectangle and a lamp whose looks come from operator attributes. Both controllers work
 * alike: refresh() reads the whole style from the attributes and hands it to the component, and a
 * relay calls it again when one of them changes. The lamp's lit state takes a separate path,
 * polled from the operator in onFrame(), so style and state can change independently.
 */
#include "ui/pages/panel/ShapeControllers.h"

#include "operators/panel/DecorationOperators.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{

UiRectController::UiRectController(const PanelServices& s, UiRect& rectOp)
    : ControllerBase(s, rectOp), rect(own(std::make_unique<RectComp>()))
{
    // The first refresh() runs before the relay is connected, so the rectangle has its full style
    // without waiting for a change.
    refresh();
    for (auto* name : {"fill", "fillColour", "stroke", "strokeColour", "strokeWidth", "radius"})
        relay.add(find<PersistableAttribute>(name));
}

void UiRectController::refresh()
{
    RectComp::Style style;
    style.fill = find<AttrBool>("fill").getValue();
    style.fillColour = find<ColourProperty>("fillColour").getColour();
    style.stroke = find<AttrBool>("stroke").getValue();
    style.strokeColour = find<ColourProperty>("strokeColour").getColour();
    style.strokeWidth = (float)find<CnAttrDouble>("strokeWidth").getValue();
    style.radius = (float)find<CnAttrDouble>("radius").getValue();
    rect->setStyle(style);
}

LedModuleController::Comp::Comp()
{
    // Neither the lamp nor its children take the mouse, so clicks reach whatever lies behind it.
    setInterceptsMouseClicks(false, false);
}

void LedModuleController::Comp::setStyle(const Style& newStyle)
{
    style = newStyle;
    repaint();
}

void LedModuleController::Comp::setOn(bool newOn)
{
    // A new lamp starts off, so a first setOn(false) neither repaints nor counts.
    if (newOn == on)
        return;
    on = newOn;
    ++stateRepaints;
    repaint();
}

juce::Rectangle<float> LedModuleController::Comp::getFrame() const
{
    return insetFrame(getLocalBounds().toFloat(), style.borderWidth);
}

void LedModuleController::Comp::paint(juce::Graphics& g)
{
    const auto frame = getFrame();
    const auto r = cappedRadius(style.radius, getLocalBounds().toFloat());
    g.setColour(on ? style.onColour : style.offColour);
    g.fillRoundedRectangle(frame, r);
    g.setColour(style.borderColour);
    // The outline is stroked after the fill so that it covers the fill's edge.
    g.drawRoundedRectangle(frame, r, style.borderWidth);
}

LedModuleController::LedModuleController(const PanelServices& s, LedModule& op)
    : ControllerBase(s, op), ledOp(op), led(own(std::make_unique<Comp>()))
{
    refresh();
    led->setOn(ledOp.isLit());
    for (auto* name : {"radius", "borderWidth", "borderColour", "offColour", "onColour"})
        relay.add(find<PersistableAttribute>(name));
    // Registered last, once the lamp exists and shows the current state, since onFrame() uses both
    // led and ledOp.
    services.perFrame.addListener(this);
}

LedModuleController::~LedModuleController()
{
    // Without this the frame source would keep a pointer to a destroyed listener.
    services.perFrame.removeListener(this);
}

void LedModuleController::refresh()
{
    Comp::Style style;
    style.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.borderColour = find<ColourProperty>("borderColour").getColour();
    style.offColour = find<ColourProperty>("offColour").getColour();
    style.onColour = find<ColourProperty>("onColour").getColour();
    led->setStyle(style);
}

void LedModuleController::onFrame()
{
    led->setOn(ledOp.isLit());
}

} // namespace panel
