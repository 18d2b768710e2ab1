/*
 * Fills a numeric display from its operator's attributes and turns each value entered into an
 * undoable edit. The base class watches the attributes and calls pushValue or pushStyle when one
 * changes; the spinner's callback commits the new value in the other direction.
 */
#include "ui/pages/panel/NumericValueController.h"

#include "mappings/base/Range.h"
#include "operators/panel/RotaryOperators.h"
#include "ui/pages/panel/PanelFont.h"
#include "values/actions/SetValueAction.h"
#include "values/attributes/ColourProperty.h"
#include "values/attributes/TypedAttributes.h"

namespace panel
{
namespace
{
// The base watches exactly these names, so an attribute read in pushStyle must also be listed
// here, or changing it would not restyle the display.
const char* const numericStyleNames[] = {"radius",   "borderWidth",     "borderColour", "backgroundColour",
                                         "fontSize", "fontStyle",       "fontColour",   "justification",
                                         "suffix",   "numDecimalPlaces"};
} // namespace

NumericValueController::NumericValueController(const PanelServices& s, NumericValueOperator& numericOp)
    : RangedValueController(s, numericOp, numericStyleNames)
{
    // The first push happens here because pushStyle is pure virtual in the base and cannot be
    // called from its constructor.
    pushValue();
    pushStyle();
    widget->addListener(this);
}

NumericValueController::~NumericValueController()
{
    widget->removeListener(this);
}

void NumericValueController::pushStyle()
{
    auto colour = [this](const char* name) { return find<ColourProperty>(name).getColour(); };

    NumericValueDisplay::Style style;
    style.backgroundColour = colour("backgroundColour");
    style.radius = (float)find<CnAttrDouble>("radius").getValue();
    style.borderWidth = (float)find<CnAttrDouble>("borderWidth").getValue();
    style.borderColour = colour("borderColour");
    style.fontStyle = find<AttrEnum>("fontStyle").getValue();
    style.fontSize = (float)find<CnAttrDouble>("fontSize").getValue();
    style.fontColour = colour("fontColour");
    widget->setStyle(style);

    auto& box = widget->getTextBox();
    box.setColour(juce::TextEditor::textColourId, style.fontColour);
    const auto font = makePanelFont(style.fontStyle, style.fontSize);
    // In JUCE, setFont and the text colour affect only text added later, so both are also applied
    // to the text already in the box.
    box.setFont(font);
    box.applyFontToAllText(font);
    box.applyColourToAllText(style.fontColour);

    const auto justification = find<AttrEnum>("justification").getValue();
    box.setJustification(justification == 1   ? juce::Justification::centred
                         : justification == 2 ? juce::Justification::right
                                              : juce::Justification::left);

    widget->setDecimals(find<CnAttrInt>("numDecimalPlaces").getValue());
    widget->setSuffix(find<AttrString>("suffix").getValue());
    // Layout comes after the style and font, since it uses the border width and centres the text
    // by the font's height.
    widget->layoutChildren();
    widget->repaint();
}

void NumericValueController::spinnerValueChanged(Spinner&, double newValue)
{
    // The attribute still holds the old value at this point, which gives the action its undo
    // value.
    commit(attribute::SetValueAction<AttrDouble>::make(value.getValue(), newValue,
                                                       accessor<AttrDouble>("value")),
           false);
}

} // namespace panel
