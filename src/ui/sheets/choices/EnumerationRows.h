#pragma once

#include "foundation/text/LexicalConverter.h"
#include "patterns/PatternAccessors.h"
#include "widgets/properties/DropDownProperty.h"

#include <memory>

class ActionHandler;
class AttributeSubscriptions;
class ModuleSheetEditor;
class OperatorAttributeAccessorFactory;
class Patch;
class Patterns;
class PitchStepSequencerPatterns;
class StepSequencerOperator;

namespace controller
{
class LocalMappings;
class Tag;
} // namespace controller

namespace keyboard
{
class Shortcuts;
}

/**
    What the enumeration rows of a sequencer, arpeggiator or timing sheet need
    of the sheet: the operator (patch and id), the action handler, the
    subscriptions that bring changes made on any thread to the rows, and the
    local mappings and key bindings that make the drop-downs learnable. A plain
    value on the stack of the sheet's showProperties(); nothing made keeps it.
*/
struct EnumRowContext
{
    Patch& patch;
    int operatorId;
    ActionHandler& handler;
    AttributeSubscriptions& subscriptions;
    controller::LocalMappings& mappings;
    keyboard::Shortcuts& shortcuts;
};

/** The context of the operator's sheet in that editor. */
EnumRowContext makeEnumRowContext(ModuleSheetEditor& editor, int operatorId);

/**
    The enumeration drop-down rows. Each row lists the enumeration's names
    with ids 0 up, in order, shows the attribute's index as its selection and
    performs one undoable change per choice, never melded with the one
    before. The learnable rows hear of changes asynchronously, carry a mapping
    target tag (operator attribute, or attribute of the pattern the sheet
    shows) and the eye of their pin category at the end of the label; every
    label is drawn (flags 1).

    A pattern row is bound to the pattern of its accessors: the sheet makes it
    again when it shows another pattern. A row of a pattern or an attribute
    that cannot be found (another kind, gone) throws std::bad_cast and nothing
    is made. Message thread.
*/
namespace enumrows
{
/** "Swing Base" of a pattern: its "swingBase" by the 8 short note lengths; tag "swingBase", pin "Swing Base".
 */
std::unique_ptr<DropDownProperty> makeSwingBaseProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern);

/** "Auto/Play Q" of a pattern: its "quantize", 21 intervals and "Off"; tag "autoPlayQ", pin "AutoPlayQ". */
std::unique_ptr<DropDownProperty> makeAutoPlayQProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern);

/** "Direction" of a pattern by the 9 names of the sequencer's patterns; tag and pin "direction", "Direction".
 */
std::unique_ptr<DropDownProperty> makeDirectionProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern,
                                                        const Patterns& patterns);

/** "Control Action" of a pattern: its "control"; tag "controlAction", pin "Control Action". */
std::unique_ptr<DropDownProperty> makeControlActionProperty(const EnumRowContext& context,
                                                            const PatternAttrAccessors& pattern,
                                                            const Patterns& patterns);

/** "Tonic" of a pitch pattern by the 12 pitch classes; tag "tonic", pin "Tonic". */
std::unique_ptr<DropDownProperty> makeTonicProperty(const EnumRowContext& context,
                                                    const PitchPatternAttrAccessors& pattern);

/** "Range" of a mono pattern by its patterns' range names; tag "range", pin "Range". */
std::unique_ptr<DropDownProperty> makeRangeProperty(const EnumRowContext& context,
                                                    const MonoPatternAttrAccessors& pattern,
                                                    const PitchStepSequencerPatterns& patterns);

/**
    "+Trigger" over the step sequencer's own trigger rule: for aux row 0..2
    "aux1TriggerMod".."aux3TriggerMod" with the pin "+Aux 1 Trigger".."+Aux 3
    Trigger", for -1 the mono sequencer's "triggerMod" with the pin
    "+Trigger"; the operator-attribute tag of the same name.
*/
std::unique_ptr<DropDownProperty> makeTriggerModProperty(const EnumRowContext& context,
                                                         const StepSequencerOperator& sequencer, int auxRow);

/** "Swing Base" of the arpeggiator: the operator's "swingBase"; operator tag "swingBase", pin "Swing Base".
 */
std::unique_ptr<DropDownProperty> makeArpSwingBaseProperty(const EnumRowContext& context);

/**
    A learnable row over the operator's enumeration `name`, its items the
    converter's texts of 0 up to its step count; no pin: the caller attaches
    one with addPinToggle if the row has a category.
*/
std::unique_ptr<DropDownProperty> makeEnumDropDownProp(const EnumRowContext& context,
                                                       const juce::String& label, const juce::String& name,
                                                       const LexicalConverter<double>& converter,
                                                       const controller::Tag& tag);

/**
    A row over the operator's enumeration `name` with the caller's items and
    label flags: a plain drop-down that cannot be learnt, no pin, and changes
    heard synchronously.
*/
std::unique_ptr<DropDownProperty> makeFixedEnumDropDownProp(const OperatorAttributeAccessorFactory& accessors,
                                                            ActionHandler& handler, const juce::String& label,
                                                            int flags, const juce::String& name,
                                                            const juce::StringArray& items);

/** Attaches the eye of the operator's pin category at the right end of the row's label. */
void addPinToggle(const EnumRowContext& context, DropDownProperty& row, const juce::String& category);
} // namespace enumrows
