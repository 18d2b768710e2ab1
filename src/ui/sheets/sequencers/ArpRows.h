#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/base/Tag.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <memory>

class ActionHandler;
class ArpeggiatorOperator;
class AttributeSubscriptions;
class HorizontalSliderProperty;
class Patch;
class PropertyEditor;

namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}

/**
    What the arpeggiator's rows are made from: the operator, the accessors of
    its attributes, the editor's subscriptions, the patch its pin eyes watch,
    the action handler and what makes a widget a mapping target. Lives on the
    stack of the sheet's showProperties(); nothing made refers to it
    afterwards. Message thread.
*/
struct ArpPropertyContext
{
    ArpeggiatorOperator& op;
    int operatorId;
    OperatorAttributeAccessorFactory accessors;
    AttributeSubscriptions& subscriptions;
    Patch& patch;
    ActionHandler& handler;
    controller::LocalMappings& localMappings;
    keyboard::Shortcuts& shortcuts;

    /** The operator-attribute target tag of the attribute (or of another tag name). */
    controller::Tag makeTag(const juce::String& tagName) const;

    /** Hangs the eye of the category on the row. */
    void attachPin(PropertyEditor& row, const juce::String& category) const;
};

// The arpeggiator's timing and note rows: each edits one attribute of the
// operator, is a mapping target under the attribute's name and carries the
// eye of its pin category. An attribute that is missing or of another kind
// throws std::bad_cast and no row is made.
std::unique_ptr<PropertyEditor> makeArpRetriggerProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpStepsProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpDivideProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpMultiplyProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpEndModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpDivideModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpCountModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpTransposeModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpOctaveModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpGateModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpTonicModProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpTransposeProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpChannelProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpSwingAmountProperty(const ArpPropertyContext& context);
std::unique_ptr<PropertyEditor> makeArpDurationProperty(const ArpPropertyContext& context);

/**
    A mappable slider over an integer attribute of the arpeggiator, values
    shown through the converter and learnt under the tag, without an eye.
*/
std::unique_ptr<HorizontalSliderProperty>
makeArpIntSlider(const ArpPropertyContext& context, const juce::String& label, const juce::String& attribute,
                 const LexicalConverter<double>* converter, const controller::Tag& tag);

/** The same over a real attribute. */
std::unique_ptr<HorizontalSliderProperty>
makeArpRealSlider(const ArpPropertyContext& context, const juce::String& label, const juce::String& attribute,
                  const LexicalConverter<double>* converter, const controller::Tag& tag);

/** A mappable spinner over a step index whose limit follows "numSteps", with the eye of its label. */
std::unique_ptr<PropertyEditor> makeArpStepSpinner(const ArpPropertyContext& context,
                                                   const juce::String& label, const juce::String& attribute);
