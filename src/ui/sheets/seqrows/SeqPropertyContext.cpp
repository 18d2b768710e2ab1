/*
 * Builds property rows for sequencer sheets by joining an attribute accessor, a controller that
 * edits through the action handler, and a widget. Rows for an operator draw on a
 * SeqPropertyContext, made once from the sheet editor and passed to each builder, and find their
 * attribute by name. Rows for a pattern take their accessor from PatternAttrAccessors instead.
 * Sliders and step spinners are also given a controller tag, the local mappings and the shortcuts,
 * while the range and stripe width rows use a standard spinner without them.
 */
#include "ui/sheets/seqrows/SeqPropertyContext.h"

#include "mappings/base/Range.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "patterns/PatternAccessors.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/RangeSpinnerControllers.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/ColourSwatchProperty.h"
#include "widgets/properties/EditorBase.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SliderController.h"
#include "widgets/properties/SpinnerControllers.h"
#include "widgets/properties/SpinnerProperty.h"

#include <typeinfo>

namespace
{
/** The value box of the sheets' sliders keeps its standard width. */
constexpr int standardValueBox = -1;

// Shared body of the two public slider builders. T has to be the type of the attribute called
// name, since both the accessor and the controller are made for it; the converter works on double
// even for an integer attribute.
template <typename T>
std::unique_ptr<HorizontalSliderProperty> makeSliderProperty(const SeqPropertyContext& context,
                                                             const juce::String& label, const juce::String& name,
                                                             const LexicalConverter<double>* converter,
                                                             const controller::Tag& target)
{
    auto controller = std::make_unique<SliderController<T>>(
        context.accessors.create<T>(name), AsyncNotification(context.subscriptions), context.handler);
    return std::make_unique<HorizontalSliderProperty>(
        label, 1, std::move(controller),
        component::makeMappableFlatSlider(converter, target, context.mappings, context.shortcuts,
                                          standardValueBox));
}
} // namespace

// Gathers what the row builders need, so that they depend on the context and not on the sheet
// editor. The accessor factory is bound to this operator's id, so the names given to the builders
// are looked up in this operator.
SeqPropertyContext makeSeqPropertyContext(ModuleSheetEditor& editor, Operator& op)
{
    auto& patch = editor.getPatch();
    // Values are matched by position, so their order must follow the declaration of
    // SeqPropertyContext.
    return {op,
            OperatorAttributeAccessorFactory(patch, op.getId()),
            editor.getAttributeSubscriptions(),
            op.getId(),
            patch,
            editor.getActionHandler(),
            editor.getLocalMappings(),
            editor.getShortcuts()};
}

std::unique_ptr<HorizontalSliderProperty> makeDoubleSliderProperty(const SeqPropertyContext& context,
                                                                   const juce::String& label,
                                                                   const juce::String& name,
                                                                   const LexicalConverter<double>* converter,
                                                                   const controller::Tag& target)
{
    return makeSliderProperty<CnAttrDouble>(context, label, name, converter, target);
}

std::unique_ptr<HorizontalSliderProperty> makeIntSliderProperty(const SeqPropertyContext& context,
                                                                const juce::String& label,
                                                                const juce::String& name,
                                                                const LexicalConverter<double>* converter,
                                                                const controller::Tag& target)
{
    return makeSliderProperty<CnAttrInt>(context, label, name, converter, target);
}

// A spinner for a step number, whose controller also receives the operator's "numSteps" attribute
// next to the one it edits. Throws std::bad_cast for an operator without such an integer
// attribute.
std::unique_ptr<SpinnerProperty> makeStepSpinnerProperty(const SeqPropertyContext& context,
                                                         const juce::String& label, const juce::String& name,
                                                         const controller::Tag& target)
{
    // A dynamic_cast of a null pointer yields null, so a missing attribute and one of another type
    // both end in the throw below, before any part of the row is built.
    auto* count = dynamic_cast<CnAttrInt*>(context.op.findPersistable("numSteps"));
    if (count == nullptr)
        throw std::bad_cast();

    auto controller = std::make_unique<StepSpinnerController>(
        context.accessors.create<CnAttrInt>(name), *count, AsyncNotification(context.subscriptions),
        context.handler);
    return std::make_unique<SpinnerProperty>(
        label, 1, std::move(controller), component::makeMappableSpinner(target, context.mappings, context.shortcuts));
}

// One spinner over a range attribute. Rows that differ only in part share the same attribute, and
// part goes to the controller unchanged.
std::unique_ptr<SpinnerProperty> makeAuxRangeProperty(const SeqPropertyContext& context, int auxIndex,
                                                      const juce::String& label, int part)
{
    // The index counts from 0 but the attribute names from 1: auxIndex 0 gives "Aux1Range" and
    // auxIndex 2 gives "Aux3Range".
    const auto name = "Aux" + juce::String(auxIndex + 1) + "Range";
    auto controller = std::make_unique<RangeSpinnerController>(context.accessors.create<controller::Range>(name),
                                                               part, AsyncNotification(context.subscriptions),
                                                               context.handler);
    return std::make_unique<SpinnerProperty>(label, 1, std::move(controller), component::makeStandardSpinner());
}

// Edits the operator's own "striping" attribute. It uses SyncNotification, so unlike the sliders
// it takes no subscriptions from the context.
std::unique_ptr<SpinnerProperty> makeStripeWidthProperty(const SeqPropertyContext& context)
{
    auto controller = std::make_unique<SpinnerController<CnAttrInt>>(
        context.accessors.create<CnAttrInt>("striping"), SyncNotification(), context.handler, juce::String(), 1.0);
    return std::make_unique<SpinnerProperty>("Stripe Width", 1, std::move(controller),
                                             component::makeStandardSpinner());
}

std::unique_ptr<ColourSwatchProperty> makePatternColourProperty(EditorBase& editor, ActionHandler& handler,
                                                                const PatternAttrAccessors& pattern)
{
    // Spelling out the type converts the pattern's accessor to the general Accessor pointer, which
    // is then moved into the controller, leaving the row as its holder.
    std::shared_ptr<Accessor<ColourProperty>> colour = pattern.colour();
    return std::make_unique<ColourSwatchProperty>(
        "Colour", 1, std::make_unique<ColourAttributeController>(handler, std::move(colour), false),
        editor.getMainComponent());
}

// The counterpart of makeStripeWidthProperty for a single pattern: same label, controller type and
// spinner, but the accessor comes from the pattern and the action handler from the editor, as
// there is no context here.
std::unique_ptr<SpinnerProperty> makePatternStripeWidthProperty(EditorBase& editor,
                                                                const PatternAttrAccessors& pattern)
{
    std::shared_ptr<Accessor<CnAttrInt>> striping = pattern.striping();
    auto controller = std::make_unique<SpinnerController<CnAttrInt>>(
        std::move(striping), SyncNotification(), editor.getActionHandler(), juce::String(), 1.0);
    return std::make_unique<SpinnerProperty>("Stripe Width", 1, std::move(controller),
                                             component::makeStandardSpinner());
}
