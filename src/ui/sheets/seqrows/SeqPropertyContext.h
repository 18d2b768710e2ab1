#pragma once

#include "foundation/text/LexicalConverter.h"
#include "mappings/base/Tag.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"

#include <memory>

class ActionHandler;
class AttributeSubscriptions;
class ColourSwatchProperty;
class EditorBase;
class HorizontalSliderProperty;
class ModuleSheetEditor;
class Operator;
class Patch;
class SpinnerProperty;
struct PatternAttrAccessors;

namespace controller
{
class LocalMappings;
}
namespace keyboard
{
class Shortcuts;
}

/**
    What the sequencer and arpeggiator sheets build once in showProperties()
    and hand to their row makers: the operator, the accessors of its
    attributes, the editor's subscriptions (through which rows hear of
    changes the audio thread makes), the action handler, and the local
    mappings and key bindings that make widgets mapping targets. Lives on the
    stack of showProperties(); nothing made refers to it afterwards.

    Every maker resolves the named attribute through an accessor shared by
    the row's controller and the actions it makes, so that every edit is one
    undoable action that finds the module again after a delete and undo. A
    name that does not resolve to an attribute of the expected kind throws
    std::bad_cast and nothing is left behind. Message thread.
*/
struct SeqPropertyContext
{
    Operator& op;
    OperatorAttributeAccessorFactory accessors;
    AttributeSubscriptions& subscriptions;
    int operatorId;
    Patch& patch;
    ActionHandler& handler;
    controller::LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;
};

/** The context of a module sheet's editor and operator. */
SeqPropertyContext makeSeqPropertyContext(ModuleSheetEditor& editor, Operator& op);

/** A learnable slider row (label shown) over the named CnAttrDouble; the converter (may be null) is borrowed. */
std::unique_ptr<HorizontalSliderProperty> makeDoubleSliderProperty(const SeqPropertyContext& context,
                                                                   const juce::String& label,
                                                                   const juce::String& name,
                                                                   const LexicalConverter<double>* converter,
                                                                   const controller::Tag& target);

/** As makeDoubleSliderProperty, over the named CnAttrInt. */
std::unique_ptr<HorizontalSliderProperty> makeIntSliderProperty(const SeqPropertyContext& context,
                                                                const juce::String& label,
                                                                const juce::String& name,
                                                                const LexicalConverter<double>* converter,
                                                                const controller::Tag& target);

/** A learnable spinner row over the named step (a CnAttrInt) from 0 to the operator's "numSteps" - 1. */
std::unique_ptr<SpinnerProperty> makeStepSpinnerProperty(const SeqPropertyContext& context,
                                                         const juce::String& label, const juce::String& name,
                                                         const controller::Tag& target);

/** A spinner row over one part (0 minimum, 1 maximum, 2 interval) of the range "Aux<auxIndex + 1>Range". */
std::unique_ptr<SpinnerProperty> makeAuxRangeProperty(const SeqPropertyContext& context, int auxIndex,
                                                      const juce::String& label, int part);

/** "Stripe Width": a spinner row over the operator's "striping". */
std::unique_ptr<SpinnerProperty> makeStripeWidthProperty(const SeqPropertyContext& context);

/** "Colour": the pattern's colour, without alpha; the picker opens in the editor's main component. */
std::unique_ptr<ColourSwatchProperty> makePatternColourProperty(EditorBase& editor, ActionHandler& handler,
                                                                const PatternAttrAccessors& pattern);

/** "Stripe Width": a spinner row over the pattern's striping. */
std::unique_ptr<SpinnerProperty> makePatternStripeWidthProperty(EditorBase& editor,
                                                                const PatternAttrAccessors& pattern);
