/*
 * Connects operator type numbers to functions that construct the matching class. Each entry handed
 * to the factory is an instance of one of two templates: create() for a class that serves a single
 * number, createVariant() for a class that serves two and learns from the number which behaviour
 * to take. Nothing is constructed during registration; the templates run when a creator is called.
 */
#include "operators/collections/CollectionOperators.h"

#include "operators/collections/BuilderOperators.h"
#include "operators/collections/CollectionAccessOperators.h"
#include "operators/collections/ListOperators.h"
#include "operators/collections/TupleOperators.h"
#include "operators/strings/StringOperators.h"
#include "patch/operators/OperatorFactoryImpl.h"

namespace operators
{
namespace
{

// Kind must have a public constructor taking exactly these five values. The services parameter is
// unnamed because no operator registered here uses it, but it stays so that the signature fits
// setCreator().
template <class Kind>
std::unique_ptr<Operator> create(int id, int serial, TypeId type, Operator* parent,
                                 const CommonOpObjs& common, const OperatorServices&)
{
    return std::make_unique<Kind>(id, serial, type, parent, common);
}

// Kinds that two type numbers share, told apart by the number.
template <class Kind, typename Variant, TypeId first, Variant ofFirst, Variant ofOther>
std::unique_ptr<Operator> createVariant(int id, int serial, TypeId type, Operator* parent,
                                        const CommonOpObjs& common, const OperatorServices&)
{
    // Only `first` is compared, so any other number this creator is registered under gets ofOther.
    return std::make_unique<Kind>(id, serial, type, parent, common, type == first ? ofFirst : ofOther);
}

} // namespace

// A new operator of this group needs its header included above and a line here, with
// createVariant() if its constructor takes a sixth argument.
void registerCollectionOperators(OperatorFactoryImpl& factory)
{
    factory.setCreator(types::remap, create<MapOperator>);
    factory.setCreator(types::fillArray, create<ListRepeat>);
    factory.setCreator(types::setElement, create<module::Set>);
    factory.setCreator(types::getElement, create<module::Get>);
    factory.setCreator(types::selectElement, create<ListFilterOperator>);
    factory.setCreator(types::join, create<JoinOperator>);
    factory.setCreator(types::deleteElement, create<module::Delete>);
    factory.setCreator(types::insertElement, create<ListInsertOperator>);
    factory.setCreator(types::length, create<module::Length>);
    factory.setCreator(types::isMember, create<module::Member>);
    factory.setCreator(types::buildArray, create<BuildArray>);
    factory.setCreator(types::unpackTuple, create<module::UnpackTuple>);
    factory.setCreator(types::pair, create<PairOperator>);
    factory.setCreator(types::unpair, create<UnpairOperator>);
    factory.setCreator(types::slice, create<SliceOperator>);
    factory.setCreator(types::joinAt, create<JoinAtOperator>);

    using PushEnd = ListPush::End;
    using PopEnd = ListPop::End;
    // One function serves both numbers of a pair. For pushElement the comparison holds and the end
    // is back; for unshiftElement it fails and the end is front. pop works the same way with
    // popElement and shiftElement.
    constexpr auto push = createVariant<ListPush, PushEnd, types::pushElement, PushEnd::back, PushEnd::front>;
    constexpr auto pop = createVariant<ListPop, PopEnd, types::popElement, PopEnd::back, PopEnd::front>;
    factory.setCreator(types::pushElement, push);
    factory.setCreator(types::unshiftElement, push);
    factory.setCreator(types::popElement, pop);
    factory.setCreator(types::shiftElement, pop);

    factory.setCreator(types::packTuple, create<module::MakeTuple>);

    using Progression = SequenceOperator::Progression;
    // arithmeticSequence is the number compared, so geometricSequence falls to the other variant,
    // geometric.
    constexpr auto sequence = createVariant<SequenceOperator, Progression, types::arithmeticSequence,
                                            Progression::arithmetic, Progression::geometric>;
    factory.setCreator(types::arithmeticSequence, sequence);
    factory.setCreator(types::geometricSequence, sequence);

    factory.setCreator(types::substring, create<module::Substring>);
    factory.setCreator(types::concatString, create<module::StringConcat>);
    factory.setCreator(types::findInString, create<module::FindSubstring>);
    factory.setCreator(types::stringLength, create<module::StringLength>);
    factory.setCreator(types::takeElements, create<module::TakeOp>);
    factory.setCreator(types::dropElements, create<module::DropOp>);
    factory.setCreator(types::buildMap, create<BuildMap>);
}

} // namespace operators
