/*
 * Each operator checks its inputs, allocates the result at its final length and fills it by
 * copying ranges or setting single elements. A failed check returns before anything is allocated,
 * so nothing is sent. The classes built on CallOperator do this in call(), where values follows
 * the order of the argument list given to the base constructor, while ListPop acts as soon as an
 * array reaches its inlet. The result of the send is passed back as the return value, so a refusal
 * downstream reaches the caller.
 */
#include "operators/collections/ListOperators.h"

#include "operators/collections/CollectionValues.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "values/heap/ValueFunctions.h"

namespace operators
{

using collections::copyInto;
using collections::copyRange;

namespace
{
// The cast is unchecked, so use it only on arguments whose matcher admits nothing but arrays.
// TakeDropOp in namespace module can call it as operators::asArray because names in an unnamed
// namespace are visible through the enclosing one.
const vm::ArrayObj& asArray(const vm::Object* value) noexcept
{
    return *static_cast<const vm::ArrayObj*>(value);
}

// A position from 0 to `length` taken from a value; -1 when it lies outside.
std::int64_t positionWithin(const vm::Object* value, int length) noexcept
{
    // The test runs on the 64-bit value, before callers narrow it to int, so a huge number cannot
    // wrap into the range. The length itself passes, since it names the gap after the last
    // element: for length 3, 0 to 3 are kept, while 4 and -5 give -1.
    const std::int64_t position = vm::toInt(value);
    return position >= 0 && position <= length ? position : -1;
}

// An index of a slice: negative ones count back from the end, -1 meaning the length.
std::int64_t sliceIndex(const vm::Object* value, int length) noexcept
{
    // With length 5, -1 becomes 5, -2 becomes 4 and -6 becomes 0. Nothing is clamped here: -7
    // becomes -1 and 9 stays 9, and SliceOperator::call has to reject both.
    const std::int64_t index = vm::toInt(value);
    return index < 0 ? length + index + 1 : index;
}
} // namespace

//==============================================================================
ListInsertOperator::ListInsertOperator(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common)
    : CallOperator(
          id, serial, type, parent, common,
          {{"array", "[ ]", collections::anArray}, {"value", ""}, {"position", "0", vm::makeIntegerMatcher}},
          9)
{
    outlet = addOutlet(*this);
}

bool ListInsertOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& array = asArray(values[0]);
    const auto* value = values[1];
    const int length = array.getCount();
    const auto position = positionWithin(values[2], length);

    // The position is tested before the kind, so when both are wrong the index error is the one
    // raised.
    if (position < 0)
        return fail(dataflow::Error::indexOutOfRange);
    if (!collections::fitsArray(array, value))
        return fail(dataflow::Error::arrayNotHomogeneous);

    const int p = static_cast<int>(position);
    // Inserting x at 1 into [a, b, c] makes 4 slots: a goes to slot 0, x to slot 1, and b and c,
    // read from index 1 on, to slots 2 and 3. At position 0 the first copy has no elements, at
    // position length the second has none, so both ends need no special case.
    auto* result = getFactory()->makeArray(length + 1);
    copyInto(*result, 0, array, 0, p);
    result->set(p, value);
    copyInto(*result, p + 1, array, p, length - p);
    return outlet->send(result, state);
}

//==============================================================================
JoinOperator::JoinOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"a", "[ ]", collections::anArray}, {"b", "[ ]", collections::anArray}}, 9)
{
    outlet = addOutlet(*this);
}

bool JoinOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& a = asArray(values[0]);
    const auto& b = asArray(values[1]);
    if (!collections::joinable(a, b))
        return fail(dataflow::Error::arrayNotHomogeneous);

    // b starts at the slot where a ends: with 2 and 3 elements, a fills slots 0 and 1 and b slots
    // 2 to 4. Two empty arrays are joinable and give an empty result.
    auto* result = getFactory()->makeArray(a.getCount() + b.getCount());
    copyInto(*result, 0, a, 0, a.getCount());
    copyInto(*result, a.getCount(), b, 0, b.getCount());
    return outlet->send(result, state);
}

//==============================================================================
JoinAtOperator::JoinAtOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"a", "[ ]", collections::anArray},
                    {"b", "[ ]", collections::anArray},
                    {"position", "0", vm::makeIntegerMatcher}},
                   9)
{
    outlet = addOutlet(*this);
}

bool JoinAtOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& a = asArray(values[0]);
    const auto& b = asArray(values[1]);
    if (!collections::joinable(a, b))
        return fail(dataflow::Error::arrayNotHomogeneous);

    // The position refers to a alone, whatever the length of b. It is looked at only after the
    // kinds agree, the reverse of ListInsertOperator, so mixed arrays with a bad position raise
    // the mixed-kind error.
    const auto position = positionWithin(values[2], a.getCount());
    if (position < 0)
        return fail(dataflow::Error::indexOutOfRange);

    const int p = static_cast<int>(position);
    auto* result = getFactory()->makeArray(a.getCount() + b.getCount());
    // With a = [1, 2, 3], b = [8, 9] and position 1, the copies write 1, then 8 and 9 from slot 1,
    // then 2 and 3 from slot 3. Position 0 puts b in front, and the length of a gives the same
    // array as JoinOperator.
    copyInto(*result, 0, a, 0, p);
    copyInto(*result, p, b, 0, b.getCount());
    copyInto(*result, p + b.getCount(), a, p, a.getCount() - p);
    return outlet->send(result, state);
}

//==============================================================================
ListPush::ListPush(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common,
                   End endToUse)
    : CallOperator(id, serial, type, parent, common,
                   {{"array", "[ ]", collections::arrayOfNothing}, {"value", "", nullptr, true}}, 9),
      end(endToUse)
{
    outlet = addOutlet(*this);
}

bool ListPush::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& array = asArray(values[0]);
    const auto* value = values[1];
    if (!collections::fitsArray(array, value))
        return fail(dataflow::Error::arrayNotHomogeneous);

    const int length = array.getCount();
    auto* result = getFactory()->makeArray(length + 1);
    const bool atBack = end == End::back;
    // The copy leaves exactly one slot free, and the set below must hit that one. For 3 elements
    // in 4 slots, appending copies to slots 0 to 2 and sets slot 3; putting in front copies to
    // slots 1 to 3 and sets slot 0.
    copyInto(*result, atBack ? 0 : 1, array, 0, length);
    result->set(atBack ? length : 0, value);
    return outlet->send(result, state);
}

//==============================================================================
ListPop::ListPop(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common, End endToUse)
    : Operator(id, serial, type, parent, common), end(endToUse)
{
    // Pins and outlets share their keys: 0 carries the element, 1 the remaining array.
    addTypedInlet(*this, 0, "array", true, collections::nonEmptyArray());
    getOutlets()->addPin(0, "value", 0, false);
    getOutlets()->addPin(1, "array", 0, false);
    valueOutlet = createOutlet(0);
    restOutlet = createOutlet(1);
}

bool ListPop::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    // The array is cast and tested again here, because an empty one would make rest -1 and leave
    // no element to send.
    const auto* array = vm::objectCast<vm::ArrayObj>(value);
    if (inlet != 0 || array == nullptr || array->getCount() == 0)
        return false;

    const int rest = array->getCount() - 1;
    const bool fromBack = end == End::back;
    // The element goes out before the remainder is even built, so a refusal costs no allocation
    // and the second outlet stays silent.
    if (!valueOutlet->send(array->get(fromBack ? rest : 0), state))
        return false;

    // For [a, b, c], rest is 2: taking from the back sends c and then the 2 elements from index 0,
    // taking from the front sends a and then the 2 from index 1. A one-element array is followed
    // by an empty array.
    return restOutlet->send(copyRange(*getFactory(), *array, fromBack ? 0 : 1, rest), state);
}

//==============================================================================
SliceOperator::SliceOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"array", "[ ]", collections::arrayOfAny},
                    {"begin", "0", vm::makeIntegerMatcher},
                    {"end", "-1", vm::makeIntegerMatcher}},
                   9)
{
    outlet = addOutlet(*this);
}

bool SliceOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& array = asArray(values[0]);
    const int length = array.getCount();
    const auto begin = sliceIndex(values[1], length);
    const auto end = sliceIndex(values[2], length);

    // Both ends may equal the length, so a begin of length with the default end of -1 is a valid,
    // empty slice. The checks also make the casts to int below lossless.
    if (begin < 0 || begin > length)
        return fail("begin index out of range");
    if (end < 0 || end > length)
        return fail("end index out of range");
    if (end < begin)
        return fail("negative slice length");

    // The end is exclusive: for 5 elements, begin 1 and end -2 resolve to 1 and 4, which copies
    // the 3 elements at indices 1 to 3.
    return outlet->send(
        copyRange(*getFactory(), array, static_cast<int>(begin), static_cast<int>(end - begin)), state);
}

//==============================================================================
namespace
{
// Passed by name in the argument list, like the collections matchers, so it has to be a function
// that makes the matcher.
std::unique_ptr<vm::TypeMatcher> truthPattern()
{
    return vm::makeArrayMatcher(true, vm::makeAutoBooleanMatcher());
}
} // namespace

ListFilterOperator::ListFilterOperator(int id, int serial, TypeId type, Operator* parent,
                                       const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"array", "[ ]", collections::arrayOfAny}, {"pattern", "[ ]", truthPattern}}, 10)
{
    outlet = addOutlet(*this);
}

bool ListFilterOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& array = asArray(values[0]);
    const auto& pattern = asArray(values[1]);
    const int length = array.getCount();
    const int period = pattern.getCount();
    // An empty pattern selects nothing. It must be handled before selected() is used, which would
    // otherwise take a remainder by zero.
    if (period == 0)
        return outlet->send(getFactory()->makeArray(0), state);

    // The pattern repeats along the array: with [true, false] and 5 elements, k % 2 selects
    // indices 0, 2 and 4. A pattern longer than the array is used only as far as the array
    // reaches.
    auto selected = [&](int k) { return vm::toBool(pattern.get(k % period)); };

    // The array is created with its final length, so the matches are counted first and copied in a
    // second pass with the same test. Both passes must agree, or slots would stay unset or n would
    // run past the end.
    int count = 0;
    for (int k = 0; k < length; ++k)
        count += selected(k) ? 1 : 0;

    auto* result = getFactory()->makeArray(count);
    for (int k = 0, n = 0; k < length; ++k)
        if (selected(k))
            result->set(n++, array.get(k));
    return outlet->send(result, state);
}

} // namespace operators

namespace module
{

TakeDropOp::TakeDropOp(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common, Part partToSend)
    : CallOperator(
          id, serial, type, parent, common,
          {{"array", "[]", operators::collections::anArray}, {"number", "0", vm::makeNonNegIntMatcher}}, 9),
      part(partToSend)
{
    outlet = operators::addOutlet(*this);
}

bool TakeDropOp::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& array = operators::asArray(values[0]);
    const std::int64_t number = vm::toInt(values[1]);
    // A number equal to the length is allowed: taking then copies the whole array and dropping
    // gives an empty one.
    if (number < 0 || number > array.getCount())
        return fail("length exceeds array length");

    const int n = static_cast<int>(number);
    auto& factory = *getFactory();
    // Both parts split at the same index, so together they make up the input: with 5 elements and
    // n = 2, firstN copies indices 0 and 1, afterN the 3 elements from index 2 on.
    return outlet->send(part == Part::firstN
                            ? operators::collections::copyRange(factory, array, 0, n)
                            : operators::collections::copyRange(factory, array, n, array.getCount() - n),
                        state);
}

} // namespace module
