/*
 * Describes four operator sheets as lambdas that return parameter rows, and hands them to
 * makeParameterSheet(). Between the two stands makeSheet(), which builds an EnumRowContext from
 * the editor and the operator's id and passes it to the lambda, so that the rows of one sheet
 * share the same patch, subscriptions, action handler and mappings. Rows whose control carries a
 * tag from tagOf() can be learned by a mapping; the plain ones have none. The row lambdas capture
 * nothing and draw on their arguments alone, so they do not depend on the maker's locals.
 */
#include "ui/sheets/timing/TimingSheets.h"

#include "foundation/text/LexicalConverters.h"
#include "mappings/base/TargetTags.h"
#include "operators/notes/NoteOperators.h"
#include "patch/Patch.h"
#include "patch/operators/Operator.h"
#include "ui/mappings/MappableFactories.h"
#include "ui/sheets/choices/EnumerationRows.h"
#include "ui/sheets/choices/ScaleDropDownController.h"
#include "ui/sheets/modules/GeneralRows.h"
#include "ui/sheets/modules/ModuleProperties.h"
#include "ui/sheets/modules/ModuleSheetEditor.h"
#include "ui/sheets/modules/ParameterSheet.h"
#include "ui/sheets/modules/RowMakers.h"
#include "values/attributes/OperatorAttributeAccessorFactory.h"
#include "values/attributes/RtStringAttr.h"
#include "values/attributes/TypedAttributes.h"
#include "widgets/factories/ComponentFactories.h"
#include "widgets/properties/ChoiceControllers.h"
#include "widgets/properties/HorizontalSliderProperty.h"
#include "widgets/properties/SliderController.h"

#include <functional>
#include <vector>

namespace
{
using Rows = ParameterSheet::Rows;
using RowsMaker = std::function<Rows(ModuleSheetEditor&, const EnumRowContext&)>;

// `makeRows` is captured by copy because the inner lambda may outlive this call. The context is a
// temporary that ends when makeRows() returns, so a row may take members out of it but must not
// keep a reference to the context itself.
std::unique_ptr<ModuleProperties> makeSheet(Operator& op, PropertiesDisplay& display,
                                            ModuleSheetEditor& editor, bool withArgumentDefaults,
                                            RowsMaker makeRows)
{
    return makeParameterSheet(op, display, editor, withArgumentDefaults,
                              [makeRows](ModuleSheetEditor& e, Operator& o)
                              { return makeRows(e, makeEnumRowContext(e, o.getId())); });
}

// Names an attribute as a mapping target: operator 12 with "interval" gives the pair "module-12"
// and "interval". The attribute has to be the one the row's accessor edits, or a learned mapping
// would move a different value from the one the row shows.
controller::Tag tagOf(const EnumRowContext& context, const juce::String& attribute)
{
    return controller::makeAttributeSinkTag("module-" + juce::String(context.operatorId), attribute);
}

/** A plain drop-down over an enumeration that the audio thread may change too. */
std::unique_ptr<PropertyEditor> makePlainEnumRow(const EnumRowContext& context, const juce::String& label,
                                                 const juce::String& name,
                                                 const LexicalConverter<double>& names)
{
    // The factory serves only this call. The accessor it creates is moved into the controller and
    // carries the link to the attribute from then on.
    const OperatorAttributeAccessorFactory accessors(context.patch, context.operatorId);
    std::shared_ptr<Accessor<AttrEnum>> accessor = accessors.create<AttrEnum>(name);
    return std::make_unique<DropDownProperty>(
        label, 1,
        std::make_unique<DropDownController>(std::move(accessor), makeConverterChoices(names),
                                             AsyncNotification(context.subscriptions), context.handler),
        component::makeRoundedDropDown());
}

// Collects one or two rows in the order in which the sheet receives them. They are pushed one by
// one because unique pointers cannot be copied out of an initialiser list. A second row that is
// omitted or null is dropped, giving a list of one; `first` goes in unchecked, so it has to be a
// real row.
Rows rowsOf(std::unique_ptr<PropertyEditor> first, std::unique_ptr<PropertyEditor> second = {})
{
    Rows rows;
    rows.push_back(std::move(first));
    if (second != nullptr)
        rows.push_back(std::move(second));
    return rows;
}
} // namespace

std::unique_ptr<ModuleProperties> makeMetronomeProperties(Operator& op, PropertiesDisplay& display,
                                                          ModuleSheetEditor& editor)
{
    // The false leaves out the argument defaults; of the four makers here only
    // makeScaleProperties() passes true.
    return makeSheet(op, display, editor, false,
                     [](ModuleSheetEditor&, const EnumRowContext& context)
                     {
                         return rowsOf(enumrows::makeEnumDropDownProp(context, "Interval", "interval",
                                                                      *lexical::enum21(),
                                                                      tagOf(context, "interval")));
                     });
}

std::unique_ptr<ModuleProperties> makeSwingerProperties(Operator& op, PropertiesDisplay& display,
                                                        ModuleSheetEditor& editor)
{
    return makeSheet(
        op, display, editor, false,
        [](ModuleSheetEditor&, const EnumRowContext& context)
        {
            auto base = enumrows::makeEnumDropDownProp(
                context, "Swing Base", "swingBase", *lexical::shortNoteLength(), tagOf(context, "swingBase"));

            const OperatorAttributeAccessorFactory accessors(context.patch, context.operatorId);
            // The type named here has to match the stored attribute and the SliderController's
            // template argument; the drop-downs use AttrEnum in the same place.
            std::shared_ptr<Accessor<CnAttrDouble>> accessor = accessors.create<CnAttrDouble>("swingAmount");
            // The attribute is reached in two ways: the controller carries the slider's own
            // gestures to it through the accessor, while the slider component holds the tag by
            // which a mapping finds it. Both therefore name "swingAmount".
            auto amount = std::make_unique<HorizontalSliderProperty>(
                "Swing Amount", 1,
                std::make_unique<SliderController<CnAttrDouble>>(
                    std::move(accessor), AsyncNotification(context.subscriptions), context.handler),
                component::makeMappableFlatSlider(lexical::normalPercent2(), tagOf(context, "swingAmount"),
                                                  context.mappings, context.shortcuts, -1));
            // The argument order, not the order of construction above, decides that the base
            // stands before the amount.
            return rowsOf(std::move(base), std::move(amount));
        });
}

std::unique_ptr<ModuleProperties> makeNotePriorityProperties(Operator& op, PropertiesDisplay& display,
                                                             ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, false,
                     [](ModuleSheetEditor&, const EnumRowContext& context)
                     {
                         // The names come from the operator class itself, so the list shown and
                         // the values the operator knows have one source.
                         return rowsOf(
                             makePlainEnumRow(context, "Priority", "priority",
                                              operators::NotePriorityOperator::priorityConverter()));
                     });
}

std::unique_ptr<ModuleProperties> makeScaleProperties(Operator& op, PropertiesDisplay& display,
                                                      ModuleSheetEditor& editor)
{
    return makeSheet(op, display, editor, true,
                     [](ModuleSheetEditor& e, const EnumRowContext& context)
                     {
                         auto tonic = makePlainEnumRow(context, "Tonic", "tonic", *lexical::enum12());

                         // Unlike the tonic, the scale is held as a string attribute, so it needs
                         // its own accessor type and a controller that draws its choices from the
                         // scale library instead of a fixed name converter.
                         const OperatorAttributeAccessorFactory accessors(context.patch, context.operatorId);
                         std::shared_ptr<Accessor<RtStringAttr>> accessor =
                             accessors.create<RtStringAttr>("scale");
                         // This controller takes the subscriptions themselves, where the other
                         // controllers here are given an AsyncNotification made from them.
                         auto scale = std::make_unique<DropDownProperty>(
                             "Scale", 1,
                             std::make_unique<ScaleDropDownController>(
                                 e.getScales(), std::move(accessor), context.handler, context.subscriptions),
                             component::makeRoundedDropDown());
                         return rowsOf(std::move(tonic), std::move(scale));
                     });
}
