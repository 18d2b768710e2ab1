/*
 * Connects a drop-down to three sources: the operator's option list, its "value" and its style
 * attributes. Changes to the options arrive through the broadcaster and changes to the attributes
 * through the relay; each refreshes only its own part of the widget. A user's choice goes the
 * other way, as a committed edit of "value". The nested widget paints from its stored style, which
 * pushStyle() must fill first.
 */
#include "ui/pages/panel/ComboController.h"

#include "ui/pages/panel/PanelFont.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/lookandfeel/RYNLookAndFeel.h"

#include <vector>

namespace panel
{
namespace
{
// The attributes whose change triggers pushStyle(). A style attribute read there but missing here
// would be applied only when something else causes a refresh.
const char* const comboStyleNames[] = {"radius",   "borderWidth", "borderColour", "backgroundColour",
                                       "fontSize", "fontStyle",   "fontColour"};
} // namespace

juce::Rectangle<float> ComboController::SubCompDropDown::getFrame() const
{
    return insetFrame(getLocalBounds().toFloat(), style.borderWidth);
}

float ComboController::SubCompDropDown::getCornerRadius() const
{
    return cappedRadius(style.radius, getLocalBounds().toFloat());
}

juce::Rectangle<int> ComboController::SubCompDropDown::getArrowBox() const
{
    // The side is the font size cut to a whole number. A 200 by 30 control with font size 14 and
    // right margin 4 gets a 14 by 14 box at (182, 8).
    const auto side = (int)style.fontSize;
    return {getWidth() - side - getRightMargin(), (getHeight() - side) / 2, side, side};
}

void ComboController::SubCompDropDown::paint(juce::Graphics& g)
{
    const auto frame = getFrame();
    const auto r = getCornerRadius();

    if (!style.backgroundColour.isTransparent())
    {
        g.setColour(style.backgroundColour);
        g.fillRoundedRectangle(frame, r);
    }
    if (style.borderWidth > 0.0f && !style.borderColour.isTransparent())
    {
        g.setColour(style.borderColour);
        g.drawRoundedRectangle(frame, r, style.borderWidth);
    }

    const auto arrows = getArrowBox();
    // The text area ends where the arrow box begins, so a long entry cannot run under the arrows.
    drawSelectedText(g, getLocalBounds().withRight(arrows.getX()));
    g.setColour(style.fontColour);
    g.fillPath(makeDropDownArrowPath(arrows));
}

ComboController::ComboController(const PanelServices& s, ComboOperator& comboOp)
    : ControllerBase(s, comboOp), dropDown(own(std::make_unique<MappableComponent<SubCompDropDown>>(
                                      valueTarget(), s.localMappings, s.shortcuts))),
      value(find<AttrInt>("value")),
      // The option list is the operator's; the control only listens to it.
      options(const_cast<ComboOperator::Options&>(comboOp.getOptions()))
{
    // The widget is filled before the listeners are attached, so this first fill cannot come back
    // as a user's choice.
    pushItems();
    pushStyle();
    dropDown->addListener(this);
    options.addListener(this);
    relay.addAsync(value, s.subscriptions);
    for (auto* name : comboStyleNames)
        relay.add(find<PersistableAttribute>(name));
}

ComboController::~ComboController()
{
    // The option list belongs to the operator, not to this controller, so the registration must be
    // withdrawn before this object is gone.
    options.removeListener(this);
    dropDown->removeListener(this);
}

void ComboController::pushItems()
{
    std::vector<DropDown::Item> items;
    for (int i = 0; i < options.size(); ++i)
        items.push_back(DropDown::Item::item(i, options.at(i)));
    dropDown->setItems(std::move(items));
    // The selection follows the index, not the text: with value 1, replacing A, B, C by X, Y moves
    // it from B to Y. It comes after setItems() because the id refers to the new entries.
    dropDown->setSelectedId(value.getValue(), false);
}

void ComboController::pushStyle()
{
    SubCompDropDown::Style style;
    style.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.borderColour = find<ColourProperty>("borderColour").getColour();
    style.backgroundColour = find<ColourProperty>("backgroundColour").getColour();
    style.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    style.fontStyle = find<AttrEnum>("fontStyle").getValue();
    style.fontColour = find<ColourProperty>("fontColour").getColour();
    dropDown->setStyle(style);

    // Keeps the text and arrows 4 pixels clear of the border, whose width is cut to a whole
    // number: 2.5 gives a margin of 6.
    const auto margin = (int)style.borderWidth + 4;
    dropDown->setLeftMargin(margin);
    dropDown->setRightMargin(margin);
    dropDown->setColour(0, style.fontColour);
    dropDown->setFont(makePanelFont(style.fontStyle, style.fontSize));
    // setStyle() only stores the values and the bounds have not changed, so the layout and the
    // repaint are requested by hand.
    dropDown->resized();
    dropDown->repaint();
}

void ComboController::attributeChanged(PersistableAttribute& changed)
{
    if (&changed == &value)
        dropDown->setSelectedId(value.getValue(), false);
    else
        pushStyle();
}

void ComboController::broadcasterChanged(Broadcaster& source)
{
    if (&source == &options)
        pushItems();
}

void ComboController::dropDownChanged(DropDown*, int selectedId)
{
    // The attribute still holds the previous index here, which becomes the action's undo value.
    commit(attribute::SetValueAction<AttrInt>::make(value.getValue(), selectedId, accessor<AttrInt>("value")),
           false);
}

} // namespace panel
