/*
 * Ties operator type ids to the functions that build them, for the loops, casts, type tests and
 * debug operators. The creators share one signature. What a constructor needs beyond the five
 * common arguments is supplied here, from a template argument, the type id or the editor services.
 * Registration only hands the creators to the factory and calls none of them.
 */
#include "operators/checks/CheckOperators.h"

#include "operators/checks/CastOperators.h"
#include "operators/checks/DebugOperators.h"
#include "operators/checks/TypeCheck.h"
#include "operators/flow/LoopOperators.h"
#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/pins/Pins.h"

namespace operators
{
namespace
{

// Fits a class whose constructor takes just the five common arguments; the services are ignored. A
// class that needs more must have a creator of its own, like those below.
template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                 const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

// The target is a template argument so that each instance keeps the common creator signature. The
// registration alone fixes the conversion; the type id plays no part in it.
template <ScalarCast::Target target>
std::unique_ptr<Operator> createCast(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                     const OperatorServices&)
{
    return std::make_unique<ScalarCast>(id, serial, type, parent, common, target);
}

std::unique_ptr<Operator> createIsUndefined(int id, int serial, TypeId type, Operator* parent,
                                            const CommonOpObjs& common, const OperatorServices&)
{
    // One creator serves both ids: only isNotUndefined sets the negated flag.
    return std::make_unique<IsUndefined>(id, serial, type, parent, common, type == types::isNotUndefined);
}

std::unique_ptr<Operator> createDebug(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                                      const OperatorServices& services)
{
    // Only debugMidi gets MIDI pins; any other id registered with this creator would get data
    // pins.
    const int pinType = type == types::debugMidi ? Pins::midi : Pins::data;
    return std::make_unique<DebugModule>(id, serial, type, parent, common, pinType, services.editor.debugger);
}

std::unique_ptr<Operator> createAssert(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common, const OperatorServices& services)
{
    return std::make_unique<AssertModule>(id, serial, type, parent, common, services.editor.debugger);
}

} // namespace

void registerCheckOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(types::forLoop, create<ForOperator>);
    factory.setCreator(types::forEach, create<ForEachOperator>);
    factory.setCreator(types::breakLoop, create<BreakFor>);

    using Target = ScalarCast::Target;
    factory.setCreator(types::toBoolean, createCast<Target::boolean>);
    factory.setCreator(types::toInteger, createCast<Target::integer>);
    factory.setCreator(types::toFloat, createCast<Target::floating>);
    factory.setCreator(types::toString, createCast<Target::string>);
    factory.setCreator(types::isUndefined, createIsUndefined);
    factory.setCreator(types::isNotUndefined, createIsUndefined);
    factory.setCreator(types::getDataType, create<GetDataTypeOperator>);

    // One class serves these three ids, and its constructor reads the id to choose icon, pins and
    // arguments. An id added here without a change there would be built as a plain type check with
    // an inlet.
    for (TypeId type : {types::typeCheck, types::dataInlet, types::activeDataInlet})
        factory.setCreator(type, create<TypeCheck>);

    factory.setCreator(types::debugData, createDebug);
    factory.setCreator(types::debugMidi, createDebug);
    factory.setCreator(types::assertion, createAssert);
    factory.setCreator(types::debug1, create<DebugPlaceholder>);
    factory.setCreator(types::debug2, create<DebugPlaceholder>);
}

} // namespace operators
