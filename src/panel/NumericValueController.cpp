/*
 * Keeps a number box and the attributes of its operator in step, in both directions. Changed
 * attributes arrive at attributeChanged through the relay, which refreshes either the numbers or
 * the look of the display. A number entered in the display arrives at spinnerValueChanged and
 * leaves as an action on "value". The display itself holds no link to the attributes; the copying
 * is done here.
 */
#include "panel/NumericValueController.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "panel/PanelFont.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// A name that pushStyle reads but this list lacks would show at construction and then not refresh
// the display when it changes.
const char* const numericStyleNames[] = {"radius",   "borderWidth",     "borderColour", "backgroundColour",
                                         "fontSize", "fontStyle",       "fontColour",   "justification",
                                         "suffix",   "numDecimalPlaces"};
} // namespace

NumericValueController::NumericValueController(const PanelServices& s, NumericValueOperator& numericOp)
    : ControllerBase(s, numericOp), display(own(std::make_unique<MappableComponent<NumericValueDisplay>>(
                                        valueTarget(), s.localMappings, s.shortcuts))),
      value(find<AttrDouble>("value")), range(find<controller::Range>("range")),
      defaultValue(find<AttrDouble>("default"))
{
    for (auto* name : numericStyleNames)
        styleAttributes.push_back(&find<PersistableAttribute>(name));

    relay.addAsync(value, s.subscriptions);
    relay.addAsync(range, s.subscriptions);
    relay.add(defaultValue);
    for (auto* a : styleAttributes)
        relay.add(*a);

    // The display is filled before the listener is added, so this first fill cannot come back as a
    // value entered by the user.
    pushValue();
    pushStyle();
    display->addListener(this);
}

NumericValueController::~NumericValueController()
{
    // The display and the attributes hold registrations that lead back to this object, so they are
    // taken out before its members go.
    display->removeListener(this);
    for (auto* a : styleAttributes)
        relay.remove(*a);
    relay.remove(value);
    relay.remove(range);
    relay.remove(defaultValue);
}

void NumericValueController::attributeChanged(PersistableAttribute& changed)
{
    // The test compares addresses, not names. Whatever is not one of these three counts as style,
    // and the whole style is then pushed again.
    if (&changed == &value || &changed == &range || &changed == &defaultValue)
        pushValue();
    else
        pushStyle();
}

void NumericValueController::pushValue()
{
    // Limits and interval go in before the value, so the display already has the new range when
    // the value reaches it.
    const auto r = range.getRange();
    display->setMinimum(r.minimum, false);
    display->setMaximum(r.maximum, false);
    display->setInterval(r.interval, false);
    display->setValue(value.getValue(), false);
}

void NumericValueController::pushStyle()
{
    // The attributes are looked up again under their concrete types, because styleAttributes keeps
    // them only as PersistableAttribute pointers.
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    NumericValueDisplay::Style style;
    style.backgroundColour = colour("backgroundColour");
    style.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.borderColour = colour("borderColour");
    style.fontStyle = find<AttrEnum>("fontStyle").getValue();
    style.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    style.fontColour = colour("fontColour");
    display->setStyle(style);

    auto& box = display->getTextBox();
    // A JUCE text editor uses its colour and font for text added later; the two applyToAll calls
    // below restyle the text already in the box.
    box.setColour(juce::TextEditor::textColourId, style.fontColour);
    const auto font = makePanelFont(style.fontStyle, style.fontSize);
    box.setFont(font);
    box.applyFontToAllText(font);
    box.applyColourToAllText(style.fontColour);

    const auto justification = find<AttrEnum>("justification").getValue();
    // 1 centres and 2 aligns right; 0 and any other number fall through to left.
    box.setJustification(justification == 1   ? juce::Justification::centred
                         : justification == 2 ? juce::Justification::right
                                              : juce::Justification::left);

    display->setDecimals(find<CnAttrInt>("numDecimalPlaces").getValue());
    display->setSuffix(find<AttrString>("suffix").getValue());
    display->layoutChildren();
    display->repaint();
}

void NumericValueController::spinnerValueChanged(Spinner&, double newValue)
{
    // The attribute still holds the old number here, so the action gets both ends: with 3 stored
    // and 5 entered it goes from 3 to 5.
    commit(attribute::SetValueAction<AttrDouble>::make(value.getValue(), newValue,
                                                       accessor<AttrDouble>("value")),
           false);
}

} // namespace panel
