/*
 * Tells the operator factory how to build each kind of panel operator. registerPanelOperators()
 * ties every type id to a creator function, and the creators share one signature, so the factory
 * can call them alike. They differ in which services they pick out of OperatorServices and hand to
 * the constructor. Two of them answer null when the message queue their operators depend on is
 * absent.
 */
#include "operators/panel/PanelOperators.h"

#include "operators/panel/ButtonOperators.h"
#include "operators/panel/ComboOperator.h"
#include "operators/panel/ConstantTypeOperator.h"
#include "operators/panel/DecorationOperators.h"
#include "operators/panel/GridOperator.h"
#include "operators/panel/MidiKeyboardOperator.h"
#include "operators/panel/RotaryOperators.h"
#include "operators/panel/TableOperator.h"
#include "operators/panel/TemplateOperator.h"
#include "operators/panel/XyPad1Operator.h"
#include "patch/operators/OperatorFactoryImpl.h"

namespace operators
{
namespace
{

/** The kinds whose only service is the core's refresh broadcaster. */
template <class Kind>
std::unique_ptr<Operator> createRefreshed(int id, int serial, TypeId type, Operator* parent,
                                          const CommonOpObjs& common, const OperatorServices& services)
{
    // The kind's constructor must take the broadcaster as its last argument, after the five common
    // ones; a kind with other needs requires its own creator.
    return std::make_unique<Kind>(id, serial, type, parent, common, services.core.refresh);
}

// For kinds that need no service. The last parameter is unnamed and stays only so that the
// signature matches the other creators.
template <class Kind>
std::unique_ptr<Operator> createPlain(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

/** The panel texts show what the patch sends them through the core's UI message queue. */
template <class Kind>
std::unique_ptr<Operator> createQueued(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common, const OperatorServices& services)
{
    // The constructors take the queue by reference, so it must be checked before it is
    // dereferenced. Without a queue no operator is made, and the caller receives null.
    if (services.realTime.messageQueue == nullptr)
        return nullptr;
    return std::make_unique<Kind>(id, serial, type, parent, common, *services.realTime.messageQueue);
}

std::unique_ptr<Operator> createKeyboard(int id, int serial, TypeId type, Operator* parent,
                                         const CommonOpObjs& common, const OperatorServices& services)
{
    // The same condition as for the panel texts: the keyboard's proxy registers with the queue
    // during construction.
    if (services.realTime.messageQueue == nullptr)
        return nullptr;
    // The prepared flag is passed on as a pointer, because the operator reads its current value at
    // each key press.
    return std::make_unique<MidiKeyboardOperator>(id, serial, type, parent, common, services.core.refresh,
                                                  services.core.parameters, services.core.prepared,
                                                  *services.realTime.messageQueue);
}

std::unique_ptr<Operator> createTable(int id, int serial, TypeId type, Operator* parent,
                                      const CommonOpObjs& common, const OperatorServices& services)
{
    // One class serves both tables. The flag is true for the numeric type id and false for the
    // other id registered below, the boolean one.
    return std::make_unique<TableOperator>(id, serial, type, parent, common, services.core.refresh,
                                           type == TableOperator::numericTypeId);
}

} // namespace

void registerPanelOperators(OperatorFactoryImpl& factory)
{
    // The creator has to suit the constructor: a kind registered with a template whose arguments
    // it does not accept fails to compile here.
    factory.setCreator(CheckboxOperator::typeId, createRefreshed<CheckboxOperator>);
    factory.setCreator(RotaryOperator::typeId, createRefreshed<RotaryOperator>);
    factory.setCreator(ToggleButtonOperator::typeId, createRefreshed<ToggleButtonOperator>);
    factory.setCreator(SignalButtonOperator::typeId, createPlain<SignalButtonOperator>);
    factory.setCreator(XyPad1Operator::typeId, createRefreshed<XyPad1Operator>);
    factory.setCreator(SliderOperator::typeId, createRefreshed<SliderOperator>);
    factory.setCreator(GridOperator::typeId, createRefreshed<GridOperator>);
    factory.setCreator(ComboOperator::typeId, createRefreshed<ComboOperator>);
    factory.setCreator(NumericValueOperator::typeId, createRefreshed<NumericValueOperator>);
    factory.setCreator(ConstantTypeOperator::typeId, createPlain<ConstantTypeOperator>);

    factory.setCreator(GraphMultiLineText::typeId, createPlain<GraphMultiLineText>);
    factory.setCreator(GraphSingleLineText::typeId, createPlain<GraphSingleLineText>);
    factory.setCreator(PanelMultiLineText::typeId, createQueued<PanelMultiLineText>);
    factory.setCreator(PanelSingleLineText::typeId, createQueued<PanelSingleLineText>);
    // Both rectangles are the same class. The type id is passed through to the constructor, so the
    // object still knows which of the two it is.
    factory.setCreator(UiRect::graphTypeId, createPlain<UiRect>);
    factory.setCreator(UiRect::panelTypeId, createPlain<UiRect>);
    factory.setCreator(LedModule::typeId, createPlain<LedModule>);
    // The keyboard takes more services than the templates pass on, hence a creator of its own.
    factory.setCreator(MidiKeyboardOperator::typeId, createKeyboard);

    // Both ids share one creator, which tells them apart by the type it is called with. Another id
    // registered with it would be built as a boolean table.
    factory.setCreator(TableOperator::numericTypeId, createTable);
    factory.setCreator(TableOperator::booleanTypeId, createTable);
    factory.setCreator(TemplateOperator::typeId, createPlain<TemplateOperator>);
}

} // namespace operators
