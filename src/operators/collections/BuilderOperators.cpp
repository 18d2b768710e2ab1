/*
 * Builds arrays and maps piece by piece or in one call, and maps numbers from one range to
 * another. The two builders keep a working collection between values: writes change it in place,
 * and a read sends a copy, so later writes do not alter what was sent. The held value is set to
 * the collection and `working` is a plain pointer to the same object, so the two are set together
 * and releaseRunState drops the pointer. The other operators keep no collection: call receives the
 * inlet values together, makes a fresh result and sends it, or returns false when a check fails.
 */
#include "operators/collections/BuilderOperators.h"

#include "foundation/memory/ErrorRaiser.h"
#include "operators/collections/CollectionValues.h"
#include "patch/cables/Outlet.h"
#include "patch/pins/Pins.h"
#include "patch/pins/VectorArgument.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/heap/PinnedObject.h"
#include "values/heap/ValueFunctions.h"
#include "values/literals/ChangesParser.h"

#include <array>
#include <cmath>
#include <limits>

namespace operators
{

namespace
{
constexpr int lengthInlet = 0, writeInlet = 1, readInlet = 2;

// A length asked for by a value; false (with the error raised) beyond the cap.
bool lengthWithinCap(Operator& op, std::int64_t length)
{
    // Only the upper end is tested. Callers rule out negative lengths themselves, and they cast
    // the length to int only after this check has passed.
    if (length <= collections::maxBuiltLength)
        return true;
    op.raiseError(dataflow::errorText(dataflow::Error::unexpectedSize), 0);
    return false;
}

// Matches the two-element tuple [index, x], where `second` decides what x may be. The matcher
// takes over `second`.
std::unique_ptr<vm::TypeMatcher> indexPair(std::unique_ptr<vm::TypeMatcher> second)
{
    vm::TypeMatcherList elements;
    elements.push_back(vm::makeIntegerMatcher());
    elements.push_back(std::move(second));
    return vm::makeTupleMatcher(std::move(elements));
}
} // namespace

//==============================================================================
BuildArray::BuildArray(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common),
      changesForm(
          vm::makeOrMatcher(vm::makeOrMatcher(indexPair(vm::makeAnyMatcher()),
                                              indexPair(vm::makeArrayMatcher(true, vm::makeAnyMatcher()))),
                            vm::makeArrayMatcher(true, indexPair(vm::makeAnyMatcher()))))
{
    setGraphFlags(static_cast<std::uint8_t>(getGraphFlags() | hasArguments));
    getPropertiesSettings()->addDefaultOpenGroup("Argument Defaults");
    addTypedInlet(*this, lengthInlet, "length", false, vm::makeNonNegIntMatcher());
    getInlets()->addPin(writeInlet, "write", 0, false);
    getInlets()->addPin(readInlet, "read", 0, true);
    getArguments().addArgument(lengthInlet, "length", "0", false, {}, this);
    outlet = addOutlet(*this);
}

BuildArray::~BuildArray() = default;

// Only the pointer is cleared here. Until a new length arrives, writes that need a slot report an
// index out of range and reads report a missing argument.
void BuildArray::releaseRunState()
{
    working = nullptr;
}

// Each usable length makes a new array and so discards what was written before. A null value, a
// negative length or one beyond the cap leaves the present array as it is.
void BuildArray::argumentChanged(int, const vm::Object* value)
{
    if (value == nullptr)
        return;

    const auto length = vm::toInt(value);
    if (length < 0 || !lengthWithinCap(*this, length))
        return;

    try
    {
        auto& factory = *getFactory();
        auto* array = factory.makeArray(static_cast<int>(length));
        // The slots are filled with undefined objects because read calls getTag on the elements
        // without testing for null.
        for (int i = 0; i < array->getCount(); ++i)
            array->set(i, factory.makeUndefined());
        // The held value is set before `working`, so the pointer never refers to an array that
        // nothing holds. If makeArray throws, neither is touched and the former array stays in
        // use.
        getHeldValue().set(array);
        working = array;
    }
    catch (const rt::AllocError& e)
    {
        raiseError(e.what(), 0);
    }
}

bool BuildArray::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    switch (inlet)
    {
    case lengthInlet:
        // The length is not used directly: it is stored as the argument, and argumentChanged does
        // the building.
        getArguments().setValue(lengthInlet, value);
        return true;
    case writeInlet:
        return write(value);
    case readInlet:
        return read(state);
    default:
        return false;
    }
}

// Always returns false, so that a failing write can report the error and refuse the value in one
// return.
bool BuildArray::writeOutOfRange()
{
    console::raiseArgumentError("write", dataflow::errorText(dataflow::Error::indexOutOfRange), *getPool(),
                                getErrorRaiser(), 0);
    return false;
}

// Tries three readings in turn: changes by index, then an array copied in from slot 0, then a
// single value for slot 0. The order matters, since an array of pairs would otherwise be copied as
// elements instead of being applied by index. Without a working array the length is 0, which keeps
// each branch from using the null pointer.
bool BuildArray::write(const vm::Object* value)
{
    const int length = working != nullptr ? working->getCount() : 0;

    if (changesForm->matches(value))
    {
        struct ArrayWriter final : attributes::N1ChangesParserCallback
        {
            ArrayWriter(BuildArray& owner, int length) : owner(owner), length(length) {}

            bool set(std::int32_t index, const vm::Object* element) override
            {
                // For length 3 the indices 0 to 2 are accepted; -1 and 3 raise the error.
                if (index < 0 || index >= length)
                    return owner.writeOutOfRange();
                owner.working->set(index, element);
                return true;
            }

            void finish() override {}

            BuildArray& owner;
            int length;
        } writer(*this, length);

        return attributes::parseChanges(value, writer);
    }

    if (auto* array = vm::objectCast<vm::ArrayObj>(value))
    {
        // With 3 slots, an array of 2 replaces the first two and leaves the third. An array of 5
        // fills all three and then still reports the error, so a refused write may have changed
        // the contents. An empty array writes nothing and succeeds, even at length 0.
        const int fitting = std::min(array->getCount(), length);
        if (fitting > 0)
            collections::copyInto(*working, 0, *array, 0, fitting);
        return fitting == array->getCount() || writeOutOfRange();
    }

    if (length == 0)
        return writeOutOfRange();
    working->set(0, value);
    return true;
}

bool BuildArray::read(dataflow::CallState& state)
{
    if (working == nullptr)
    {
        raiseError(dataflow::errorText(dataflow::Error::missingArgument), 0);
        return false;
    }

    const int length = working->getCount();
    // Each element is compared with the first one, not with its neighbour, and the first clash
    // stops the read. Lengths 0 and 1 skip the loop, so element 0 is not touched in an empty
    // array.
    for (int i = 1; i < length; ++i)
    {
        const int first = working->get(0)->getTag(), other = working->get(i)->getTag();
        if (!vm::typesCompatible(first, other))
        {
            char text[96];
            collections::describeMixedTypes(text, first, other);
            raiseError(text, 0);
            return false;
        }
    }

    return outlet->send(collections::copyRange(*getFactory(), *working, 0, length), state);
}

//==============================================================================
BuildMap::BuildMap(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    getInlets()->addPin(0, "clear", 0, false);
    addTypedInlet(*this, 1, "write", false, collections::pairOrPairs());
    getInlets()->addPin(2, "read", 0, true);
    outlet = addOutlet(*this);
}

// Puts a new map in place of the old one instead of emptying it, and keeps the held value and
// `working` on the same object.
void BuildMap::startEmpty()
{
    auto* map = getFactory()->makeMap();
    getHeldValue().set(map);
    working = map;
}

void BuildMap::resetRunState()
{
    startEmpty();
}

void BuildMap::releaseRunState()
{
    working = nullptr;
}

// The cast has no test of its own: it relies on the "write" inlet's matcher, which is there to let
// in only pairs or arrays of pairs. The key type is checked before the map is touched.
bool BuildMap::writePair(const vm::Object* value)
{
    const auto& pair = *static_cast<const vm::TupleObj*>(value);
    if (!vm::isValidMapKeyType(pair.get(0)->getTag()))
    {
        raiseError(dataflow::errorText(dataflow::Error::invalidIndex), 0);
        return false;
    }
    working->set(pair.get(0), pair.get(1));
    return true;
}

bool BuildMap::doReceive(int inlet, const vm::Object* value, dataflow::CallState& state)
{
    // A value may arrive before resetRunState or after releaseRunState, so a missing map is made
    // here. A read with nothing written therefore sends an empty map. For the clear inlet this
    // line does all the work.
    if (working == nullptr || inlet == 0)
        startEmpty();

    switch (inlet)
    {
    case 0:
        return true;
    case 1:
        if (auto* pairs = vm::objectCast<vm::ArrayObj>(value))
        {
            // Pairs are written in order until one has an invalid key. If the second of three
            // fails, the first stays in the map and the third is not looked at.
            for (int i = 0; i < pairs->getCount(); ++i)
                if (!writePair(pairs->get(i)))
                    return false;
            return true;
        }
        return writePair(value);
    case 2:
        return outlet->send(collections::copyMap(*getFactory(), *working), state);
    default:
        return false;
    }
}

//==============================================================================
ListRepeat::ListRepeat(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"value", "", nullptr, true}, {"length", "0", vm::makeNonNegIntMatcher}}, 9)
{
    outlet = addOutlet(*this);
}

bool ListRepeat::call(const vm::Object* const* values, dataflow::CallState& state)
{
    // The clamp turns a negative length into 0, which sends an empty array.
    const auto length = std::max<std::int64_t>(0, vm::toInt(values[1]));
    if (!lengthWithinCap(*this, length))
        return false;

    vm::ArrayObj* result = nullptr;
    try
    {
        result = getFactory()->makeArray(static_cast<int>(length));
    }
    catch (const rt::AllocError& e)
    {
        return fail(e.what());
    }

    // The same object is set in every slot; the value is not cloned here. For the value 7 and
    // length 3 the result is [7, 7, 7].
    for (int i = 0; i < result->getCount(); ++i)
        result->set(i, values[0]);
    return outlet->send(result, state);
}

//==============================================================================
SequenceOperator::SequenceOperator(int id, int serial, TypeId type, Operator* parent,
                                   const CommonOpObjs& common, Progression kind)
    : CallOperator(id, serial, type, parent, common,
                   {{"begin", "0", vm::makeFloatMatcher},
                    {kind == Progression::arithmetic ? "difference" : "ratio", "1", vm::makeFloatMatcher},
                    {"length", "1", vm::makeNonNegIntMatcher}},
                   9),
      progression(kind)
{
    outlet = addOutlet(*this);
}

bool SequenceOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    // A negative length can only come from an argument text; it sends the empty array.
    const auto length = std::max<std::int64_t>(0, vm::toInt(values[2]));
    if (!lengthWithinCap(*this, length))
        return false;

    auto& factory = *getFactory();
    vm::ArrayObj* result = nullptr;
    try
    {
        result = factory.makeArray(static_cast<int>(length));
    }
    catch (const rt::AllocError& e)
    {
        return fail(e.what());
    }

    const bool arithmetic = progression == Progression::arithmetic;
    // One float among begin and step makes the whole sequence float; the length's type has no say.
    // Begin 1 with ratio 0.5 and length 3 gives 1.0, 0.5, 0.25.
    if (values[0]->getTag() == vm::tagFloat || values[1]->getTag() == vm::tagFloat)
    {
        const double step = vm::toDouble(values[1]);
        double x = vm::toDouble(values[0]);
        // Each element is computed from the one before, so rounding errors add up over a long
        // sequence.
        for (int i = 0; i < result->getCount(); ++i, x = arithmetic ? x + step : x * step)
            result->set(i, factory.makeFloat(x));
    }
    else
    {
        // Unsigned arithmetic wraps as two's complement without signed overflow.
        const auto step = static_cast<std::uint64_t>(vm::toInt(values[1]));
        auto x = static_cast<std::uint64_t>(vm::toInt(values[0]));
        // Begin 2, step 3 and length 4 give 2, 5, 8, 11 as an arithmetic sequence and 2, 6, 18, 54
        // as a geometric one. The cast back to signed restores negative values.
        for (int i = 0; i < result->getCount(); ++i, x = arithmetic ? x + step : x * step)
            result->set(i, factory.makeInt(static_cast<std::int64_t>(x)));
    }
    return outlet->send(result, state);
}

//==============================================================================
MapOperator::MapOperator(int id, int serial, TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"from lower", "0", collections::numberOrNumbers},
                    {"from upper", "1", collections::numberOrNumbers},
                    {"to lower", "0", collections::numberOrNumbers},
                    {"to upper", "1", collections::numberOrNumbers},
                    {"x", "0", collections::numberOrNumbers}},
                   9)
{
    outlet = addOutlet(*this);
}

// Expects the operands in inlet order, with x last. Returns null after raising the error when the
// source range is empty, as the division below would have a zero divisor; callers must test for
// that.
const vm::Object* MapOperator::remap(const vm::Object* const* operands)
{
    const double fromLower = vm::toDouble(operands[0]), fromUpper = vm::toDouble(operands[1]);
    if (fromLower == fromUpper)
    {
        fail("invalid from range");
        return nullptr;
    }

    auto& factory = *getFactory();
    // The position in the source range is not clamped. From 0..10 to 100..200, x = 5 gives t = 0.5
    // and 150, while x = 20 gives t = 2 and 300.
    const double t = (vm::toDouble(operands[4]) - fromLower) / (fromUpper - fromLower);
    const auto* toLower = operands[2];
    const auto* toUpper = operands[3];

    // The result is an integer only when both target bounds are; the types of x and the source
    // range do not matter. To 0..5 with t = 0.5, integer bounds give 2 and float bounds 2.5.
    if (toLower->getTag() == vm::tagInt && toUpper->getTag() == vm::tagInt)
    {
        const auto lower = static_cast<const vm::IntObj*>(toLower)->getValue();
        const auto upper = static_cast<const vm::IntObj*>(toUpper)->getValue();
        // Equal bounds return the bound itself, which spares a large integer the trip through
        // double and its rounding.
        if (lower == upper)
            return toLower;
        const double mapped =
            (static_cast<double>(upper) - static_cast<double>(lower)) * t + static_cast<double>(lower);
        // Truncated toward zero; what has no 64-bit integer gives the lowest one, as vm::toInt does.
        const bool representable = mapped > -9223372036854775808.0 && mapped < 9223372036854775808.0;
        // The range test must come first, since casting a double outside the 64-bit range is
        // undefined behaviour. NaN fails both comparisons and so takes the lowest integer too.
        return factory.makeInt(representable ? static_cast<std::int64_t>(mapped)
                                             : std::numeric_limits<std::int64_t>::min());
    }

    const double lower = vm::toDouble(toLower), upper = vm::toDouble(toUpper);
    // Equal bounds are handled apart because an infinite t times a zero width would give NaN.
    return factory.makeFloat(lower == upper ? lower : lower + (upper - lower) * t);
}

bool MapOperator::call(const vm::Object* const* values, dataflow::CallState& state)
{
    constexpr int numOperands = 5;
    std::array<module::VectorArgument, numOperands> views{
        module::VectorArgument(values[0]), module::VectorArgument(values[1]),
        module::VectorArgument(values[2]), module::VectorArgument(values[3]),
        module::VectorArgument(values[4])};

    // A negative length means there is nothing to pair up, and the five values are remapped once
    // as they stand. Otherwise each index takes one element from each view and gives one element
    // of the result.
    const int length = module::pairedLength(views);
    if (length < 0)
    {
        const auto* result = remap(values);
        return result != nullptr && outlet->send(result, state);
    }

    auto* result = getFactory()->makeArray(length);
    std::array<const vm::Object*, numOperands> elements{};
    for (int i = 0; i < length; ++i)
    {
        for (int k = 0; k < numOperands; ++k)
            elements[static_cast<size_t>(k)] = views[static_cast<size_t>(k)].elementAt(i);
        const auto* element = remap(elements.data());
        // One failing element drops the whole result: remap has already raised the error, and
        // nothing is sent.
        if (element == nullptr)
            return false;
        result->set(i, element);
    }
    return outlet->send(result, state);
}

} // namespace operators
