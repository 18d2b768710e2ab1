/*
 * Turns an ArpPropertyContext into single property rows for the arpeggiator. A maker creates an
 * accessor from the context, gives it to a controller along with the subscriptions and the action
 * handler, and pairs that controller with a widget learnt under a tag. The two public slider
 * makers return the row bare; the others hang a pin toggle on it first. Sliders go through
 * makeSlider(), the fixed integer ones by way of intRow(), while spinner and check box rows are
 * assembled in place. Nothing is kept between calls.
 */
#include "ui/sheets/sequencers/ArpRows.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/TargetTags.h"
#include "sequencers/ArpeggiatorOperator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/sequencers/SeqStepsSpinnerController.h"
#include "ui/sheets/sequencers/SequencerRows.h"
#include "widgets/properties/BoolProperty.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"

namespace
{
// T is the attribute's kind and has to match the named attribute, since it types both the accessor
// and the controller. The converter goes to the widget alone; the controller works on the
// attribute itself.
template <typename T>
std::unique_ptr<HorizontalSliderProperty>
makeSlider(const ArpPropertyContext& c, const juce::String& label, const juce::String& attribute,
           const LexicalConverter<double>* converter, const controller::Tag& tag)
{
    return std::make_unique<HorizontalSliderProperty>(
        label, 1,
        std::make_unique<SliderController<T>>(c.accessors.create<T>(attribute),
                                              AsyncNotification(c.subscriptions), c.handler),
        component::makeMappableFlatSlider(converter, tag, c.localMappings, c.shortcuts, -1));
}

/** An integer slider learnt under its attribute's name, with the eye of the category. */
std::unique_ptr<PropertyEditor> intRow(const ArpPropertyContext& c, const juce::String& label,
                                       const juce::String& attribute,
                                       const LexicalConverter<double>* converter, const juce::String& pin)
{
    // The attribute name is used twice, to find the attribute and as the tag name, so a different
    // name here also means a different mapping target. For "+End" the attribute and tag are
    // "endMod", while the pin category is "+End".
    auto row = makeArpIntSlider(c, label, attribute, converter, c.makeTag(attribute));
    c.attachPin(*row, pin);
    return row;
}
} // namespace

// The tag names the operator through ownerIdOf() rather than by the plain operatorId, as the step
// sequencer's sheet does too.
controller::Tag ArpPropertyContext::makeTag(const juce::String& tagName) const
{
    return controller::makeAttributeSinkTag(sequencerrows::ownerIdOf(operatorId), tagName);
}

// Takes the row by reference and leaves ownership with the caller, so it has to be called before
// the row is moved into a group.
void ArpPropertyContext::attachPin(PropertyEditor& row, const juce::String& category) const
{
    sequencerrows::attachPinToggle(row, handler, patch, operatorId, category);
}

// Gives callers a typed entry to makeSlider(), which is local to this file. A caller that wants a
// pin toggle calls attachPin() itself, as intRow() does.
std::unique_ptr<HorizontalSliderProperty>
makeArpIntSlider(const ArpPropertyContext& c, const juce::String& label, const juce::String& attribute,
                 const LexicalConverter<double>* converter, const controller::Tag& tag)
{
    return makeSlider<CnAttrInt>(c, label, attribute, converter, tag);
}

std::unique_ptr<HorizontalSliderProperty>
makeArpRealSlider(const ArpPropertyContext& c, const juce::String& label, const juce::String& attribute,
                  const LexicalConverter<double>* converter, const controller::Tag& tag)
{
    return makeSlider<CnAttrDouble>(c, label, attribute, converter, tag);
}

std::unique_ptr<PropertyEditor> makeArpStepSpinner(const ArpPropertyContext& c, const juce::String& label,
                                                   const juce::String& attribute)
{
    // The controller gets the operator's numSteps() beside the step's own accessor, because the
    // allowed range depends on it. The label doubles as the pin category, so "Begin" over
    // attribute "begin" carries the "Begin" pin.
    auto row = std::make_unique<SpinnerProperty>(
        label, 1,
        std::make_unique<StepSpinnerController>(c.accessors.create<CnAttrInt>(attribute), c.op.numSteps(),
                                                AsyncNotification(c.subscriptions), c.handler),
        component::makeMappableSpinner(c.makeTag(attribute), c.localMappings, c.shortcuts));
    c.attachPin(*row, label);
    return row;
}

std::unique_ptr<PropertyEditor> makeArpRetriggerProperty(const ArpPropertyContext& c)
{
    auto row = std::make_unique<BoolProperty>(
        "Retrigger", 1,
        std::make_unique<BoolAttributeController>(c.accessors.create<AttrBool>("retrigger"),
                                                  AsyncNotification(c.subscriptions), c.handler),
        component::makeMappableCheckbox(c.makeTag("retrigger"), c.localMappings, c.shortcuts));
    c.attachPin(*row, "Retrigger");
    return row;
}

std::unique_ptr<PropertyEditor> makeArpStepsProperty(const ArpPropertyContext& c)
{
    // The three accessors have the same type, so the compiler would not notice if they were
    // swapped: step count first, then begin, then end. The mapping target is the step count alone.
    auto row = std::make_unique<SpinnerProperty>(
        "Steps", 1,
        std::make_unique<SeqStepsSpinnerController>(c.handler, c.accessors.create<CnAttrInt>("numSteps"),
                                                    c.accessors.create<CnAttrInt>("begin"),
                                                    c.accessors.create<CnAttrInt>("end"), c.subscriptions),
        component::makeMappableSpinner(c.makeTag("numSteps"), c.localMappings, c.shortcuts));
    c.attachPin(*row, "Steps");
    return row;
}

std::unique_ptr<PropertyEditor> makeArpDivideProperty(const ArpPropertyContext& c)
{
    return intRow(c, "Divide", "divide", lexical::integer(), "Divide");
}

std::unique_ptr<PropertyEditor> makeArpMultiplyProperty(const ArpPropertyContext& c)
{
    return intRow(c, "Multiply", "multiply", lexical::integer(), "Multiply");
}

std::unique_ptr<PropertyEditor> makeArpEndModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+End", "endMod", lexical::integer(), "+End");
}

std::unique_ptr<PropertyEditor> makeArpDivideModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+Divide", "divideMod", lexical::integer(), "+Divide");
}

std::unique_ptr<PropertyEditor> makeArpCountModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+Count", "countMod", lexical::integer(), "+Count");
}

std::unique_ptr<PropertyEditor> makeArpTransposeModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+Transpose", "transposeMod", lexical::integer(), "+Transpose");
}

std::unique_ptr<PropertyEditor> makeArpOctaveModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+Octave", "octaveMod", lexical::integer(), "+Octave");
}

std::unique_ptr<PropertyEditor> makeArpGateModProperty(const ArpPropertyContext& c)
{
    // The attribute is an integer like the other modulation amounts, but it is shown through the
    // percent converter.
    return intRow(c, "+Gate", "gateMod", lexical::percent(), "+Gate");
}

std::unique_ptr<PropertyEditor> makeArpTonicModProperty(const ArpPropertyContext& c)
{
    return intRow(c, "+Tonic", "tonicMod", lexical::integer(), "+Tonic");
}

std::unique_ptr<PropertyEditor> makeArpTransposeProperty(const ArpPropertyContext& c)
{
    return intRow(c, "Transpose", "transpose", lexical::integer(), "Transpose");
}

std::unique_ptr<PropertyEditor> makeArpChannelProperty(const ArpPropertyContext& c)
{
    // A plain SpinnerController is enough here, as the channel does not depend on the step count
    // the way begin and end do.
    auto row = std::make_unique<SpinnerProperty>(
        "Channel", 1,
        std::make_unique<SpinnerController<CnAttrInt>>(c.accessors.create<CnAttrInt>("channel"),
                                                       AsyncNotification(c.subscriptions), c.handler,
                                                       juce::String(), 1.0),
        component::makeMappableSpinner(c.makeTag("channel"), c.localMappings, c.shortcuts));
    c.attachPin(*row, "Channel");
    return row;
}

std::unique_ptr<PropertyEditor> makeArpSwingAmountProperty(const ArpPropertyContext& c)
{
    // The pin is attached by hand because intRow() covers integer attributes and this one is real.
    auto row = makeArpRealSlider(c, "Swing Amount", "swingAmount", lexical::normalPercent2(),
                                 c.makeTag("swingAmount"));
    c.attachPin(*row, "Swing Amount");
    return row;
}

std::unique_ptr<PropertyEditor> makeArpDurationProperty(const ArpPropertyContext& c)
{
    // An enumeration edited with a slider instead of a drop-down. It calls makeSlider() directly
    // because the two public makers are fixed to CnAttrInt and CnAttrDouble.
    auto row = makeSlider<AttrEnum>(c, "Duration", "duration", lexical::noteLength(), c.makeTag("duration"));
    c.attachPin(*row, "Duration");
    return row;
}
