/*
 * Builds the drop-down rows through which a sheet edits enumeration attributes of an operator or
 * of a pattern. The public functions mostly supply texts, an accessor and a converter;
 * makePatternRow() and makeOperatorRow() add the mapping tag and the pin toggle, and both end in
 * makeLearnableRow(), which joins controller and drop-down. A pattern's accessor is checked before
 * any part of the row is made. makeFixedEnumDropDownProp() stands apart: it has no tag and no pin,
 * and notifies synchronously.
 */
#include "ui/sheets/choices/EnumerationRows.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/TargetTags.h"
#include "patch/Patch.h"
#include "patterns/Patterns.h"
#include "sequencers/StepSequencerOperator.h"
#include "sequencers/mapping/SequencerTags.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/PinRows.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"

#include <typeinfo>

EnumRowContext makeEnumRowContext(ModuleSheetEditor& editor, int operatorId)
{
    // Aggregate initialisation goes by position, so this list has to follow the member order of
    // EnumRowContext. The members are references to what the editor returns, so the context must
    // not outlive those objects.
    return {editor.getPatch(),         operatorId,
            editor.getActionHandler(), editor.getAttributeSubscriptions(),
            editor.getLocalMappings(), editor.getShortcuts()};
}

namespace enumrows
{
namespace
{
// The owner part of both pattern and operator tags, for example "module-12" for operator 12. Both
// kinds use this one function, so they name the same owner.
juce::String ownerIdOf(const EnumRowContext& context)
{
    return "module-" + juce::String(context.operatorId);
}

/** Shares the accessor; a pattern accessor answers null for a pattern that is gone. */
std::shared_ptr<Accessor<AttrEnum>> resolved(std::unique_ptr<Accessor<AttrEnum>> accessor)
{
    // Asked once, while the row is being made; the accessor is released as the exception leaves.
    // The accessor pointer itself must not be null, since it is dereferenced here.
    if (accessor->get() == nullptr)
        throw std::bad_cast();
    return std::shared_ptr<Accessor<AttrEnum>>(std::move(accessor));
}

// The common end of every learnable row. It attaches no pin, because makeEnumDropDownProp()
// promises its callers a row without one; the two helpers below add theirs afterwards.
std::unique_ptr<DropDownProperty> makeLearnableRow(const EnumRowContext& context, const juce::String& label,
                                                   std::shared_ptr<Accessor<AttrEnum>> accessor,
                                                   const juce::StringArray& items, const controller::Tag& tag)
{
    // AsyncNotification takes the sheet's subscriptions, whereas the handler receives the changes
    // the user makes.
    auto controller = std::make_unique<DropDownController>(
        std::move(accessor), items, AsyncNotification(context.subscriptions), context.handler);
    return std::make_unique<DropDownProperty>(
        label, 1, std::move(controller),
        component::makeMappableRoundedDropDown(tag, context.mappings, context.shortcuts));
}

// Here `converter` is needed only during the call: its texts become the item list, and no
// reference to it is handed on. Callers may therefore pass one that lives no longer than their own
// statement.
std::unique_ptr<DropDownProperty> makePatternRow(const EnumRowContext& context, const juce::String& label,
                                                 std::unique_ptr<Accessor<AttrEnum>> accessor,
                                                 const LexicalConverter<double>& converter,
                                                 const juce::String& tagName, const juce::String& pin)
{
    // resolved() throws before makeLearnableRow() is entered, so a missing pattern leaves no
    // half-built row behind.
    auto row =
        makeLearnableRow(context, label, resolved(std::move(accessor)), makeConverterChoices(converter),
                         module::makePatternAttributeTag(ownerIdOf(context), tagName));
    addPinToggle(context, *row, pin);
    return row;
}

// The attribute name serves twice, for the accessor and for the tag, so the tag cannot drift from
// the attribute it controls. There is no null check on this path; an unknown name is left to the
// accessor factory.
std::unique_ptr<DropDownProperty> makeOperatorRow(const EnumRowContext& context, const juce::String& label,
                                                  const juce::String& name,
                                                  const LexicalConverter<double>& converter,
                                                  const juce::String& pin)
{
    auto row = makeEnumDropDownProp(context, label, name, converter,
                                    controller::makeAttributeSinkTag(ownerIdOf(context), name));
    addPinToggle(context, *row, pin);
    return row;
}
} // namespace

std::unique_ptr<DropDownProperty> makeSwingBaseProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern)
{
    return makePatternRow(context, "Swing Base", pattern.swingBase(), *lexical::shortNoteLength(),
                          "swingBase", "Swing Base");
}

std::unique_ptr<DropDownProperty> makeAutoPlayQProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern)
{
    // Four spellings meet here: the label "Auto/Play Q", the attribute accessor quantize(), the
    // tag "autoPlayQ" and the pin "AutoPlayQ". Only the label is mere display text; tag and pin
    // are passed on as identifiers, so do not make them uniform.
    return makePatternRow(context, "Auto/Play Q", pattern.quantize(), *lexical::enum22(), "autoPlayQ",
                          "AutoPlayQ");
}

std::unique_ptr<DropDownProperty> makeDirectionProperty(const EnumRowContext& context,
                                                        const PatternAttrAccessors& pattern,
                                                        const Patterns& patterns)
{
    // The names come from the patterns object, not from a fixed lexical table, so the caller has
    // to pass the patterns this pattern belongs to.
    return makePatternRow(context, "Direction", pattern.direction(), *patterns.getDirectionConverter(),
                          "direction", "Direction");
}

std::unique_ptr<DropDownProperty> makeControlActionProperty(const EnumRowContext& context,
                                                            const PatternAttrAccessors& pattern,
                                                            const Patterns& patterns)
{
    // The accessor is control(), while label, tag and pin all speak of a control action.
    return makePatternRow(context, "Control Action", pattern.control(), *patterns.getControlConverter(),
                          "controlAction", "Control Action");
}

std::unique_ptr<DropDownProperty> makeTonicProperty(const EnumRowContext& context,
                                                    const PitchPatternAttrAccessors& pattern)
{
    return makePatternRow(context, "Tonic", pattern.tonic(), *lexical::enum12(), "tonic", "Tonic");
}

std::unique_ptr<DropDownProperty> makeRangeProperty(const EnumRowContext& context,
                                                    const MonoPatternAttrAccessors& pattern,
                                                    const PitchStepSequencerPatterns& patterns)
{
    // The range names also depend on the patterns object given, so it has to match the pattern
    // behind the accessors.
    return makePatternRow(context, "Range", pattern.range(), *patterns.getRangeConverter(), "range", "Range");
}

std::unique_ptr<DropDownProperty> makeTriggerModProperty(const EnumRowContext& context,
                                                         const StepSequencerOperator& sequencer, int auxRow)
{
    // Any negative row selects the sequencer's single trigger attribute, whose name and pin carry
    // no number.
    if (auxRow < 0)
        return makeOperatorRow(context, "+Trigger", "triggerMod", *sequencer.triggerModConverter(),
                               "+Trigger");

    // Rows count from 0 but the names count from 1: auxRow 2 gives n = "3", hence the attribute
    // "aux3TriggerMod" and the pin "+Aux 3 Trigger". The label stays "+Trigger" for each row.
    const auto n = juce::String(auxRow + 1);
    return makeOperatorRow(context, "+Trigger", "aux" + n + "TriggerMod", *sequencer.triggerModConverter(),
                           "+Aux " + n + " Trigger");
}

std::unique_ptr<DropDownProperty> makeArpSwingBaseProperty(const EnumRowContext& context)
{
    // Same label, converter and pin as the pattern's swing row, but bound to the operator's own
    // attribute, so it need not be made again when another pattern is shown.
    return makeOperatorRow(context, "Swing Base", "swingBase", *lexical::shortNoteLength(), "Swing Base");
}

std::unique_ptr<DropDownProperty> makeEnumDropDownProp(const EnumRowContext& context,
                                                       const juce::String& label, const juce::String& name,
                                                       const LexicalConverter<double>& converter,
                                                       const controller::Tag& tag)
{
    // The factory is local and ends with this call; only the accessor lives on, inside the row's
    // controller.
    const OperatorAttributeAccessorFactory accessors(context.patch, context.operatorId);
    std::shared_ptr<Accessor<AttrEnum>> accessor = accessors.create<AttrEnum>(name);
    return makeLearnableRow(context, label, std::move(accessor), makeConverterChoices(converter), tag);
}

std::unique_ptr<DropDownProperty> makeFixedEnumDropDownProp(const OperatorAttributeAccessorFactory& accessors,
                                                            ActionHandler& handler, const juce::String& label,
                                                            int flags, const juce::String& name,
                                                            const juce::StringArray& items)
{
    std::shared_ptr<Accessor<AttrEnum>> accessor = accessors.create<AttrEnum>(name);
    // SyncNotification needs no subscriptions, which is why this function manages with a factory
    // and a handler instead of a whole EnumRowContext. The item texts come straight from the
    // caller and must be in index order, since no converter supplies them.
    auto controller =
        std::make_unique<DropDownController>(std::move(accessor), items, SyncNotification(), handler);
    return std::make_unique<DropDownProperty>(label, flags, std::move(controller),
                                              component::makeRoundedDropDown());
}

void addPinToggle(const EnumRowContext& context, DropDownProperty& row, const juce::String& category)
{
    // The layout function captures nothing, so it can be called long after the context is gone. It
    // works from the label bounds the row has at that moment.
    row.addComponent(makeShowPropertyPinComp(context.handler, context.patch, context.operatorId, category),
                     [](PropertyEditor& r, juce::Component& eye)
                     {
                         const auto label = r.getLabelBounds();
                         const int h = label.getHeight();
                         // A square as high as the label, with its right edge fixed at x = 130
                         // whatever the label's width: a height of 20 puts it at 110 to 130.
                         eye.setBounds(130 - h, label.getY(), h, h);
                     });
}
} // namespace enumrows
