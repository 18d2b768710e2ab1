/*
 * Builds the matchers for changes values and unpacks admitted values into set() calls on a
 * callback. Both public parse functions run their walker through walkThenFinish, so finish()
 * follows the walk even after a refusal or an exception. The walkers pick a shape by testing in a
 * fixed order: null, array, pair, single element. Assignments go out as they are found and are not
 * taken back, so a walk that returns false may already have changed steps or cells.
 */
#include "values/literals/ChangesParser.h"

#include "values/heap/ElementListObj.h"
#include "values/heap/ValueFunctions.h"

#include <algorithm>
#include <limits>

namespace attributes
{

namespace
{

// Clamps instead of narrowing: 4294967297 becomes 2147483647, where a plain cast would give 1 and
// hit a near step.
std::int32_t toIndex(std::int64_t value) noexcept
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::int32_t indexOf(const vm::Object* value) noexcept
{
    return toIndex(vm::toInt(value));
}

// Null for a tuple of another length as well as for a non-tuple, so callers can read both parts
// after one null test.
const vm::TupleObj* pairOf(const vm::Object* value) noexcept
{
    auto* tuple = vm::objectCast<vm::TupleObj>(value);
    return tuple != nullptr && tuple->getCount() == 2 ? tuple : nullptr;
}

template <typename Callback, typename Walk>
bool walkThenFinish(Callback& callback, Walk&& walk)
{
    bool result;

    try
    {
        result = walk();
    }
    catch (...)
    {
        callback.finish();
        throw;
    }

    // This call stands outside the try block; inside it, an exception thrown by finish() would
    // lead to a second finish() in the handler.
    callback.finish();
    return result;
}

bool walk1D(const vm::Object* value, N1ChangesParserCallback& callback)
{
    if (value == nullptr)
        return true;

    if (auto* array = vm::objectCast<vm::ArrayObj>(value))
    {
        if (array->getCount() == 0)
            return true;

        // The first entry decides for the whole array. In [(2, a), (5, b)] it is a tuple, so the
        // calls are set(2, a) and set(5, b); a later entry that is no pair ends the walk with
        // false.
        if (vm::objectCast<vm::TupleObj>(array->get(0)) != nullptr)
        {
            for (int i = 0; i < array->getCount(); ++i)
            {
                auto* pair = pairOf(array->get(i));
                if (pair == nullptr || !callback.set(indexOf(pair->get(0)), pair->get(1)))
                    return false;
            }

            return true;
        }

        for (int i = 0; i < array->getCount(); ++i)
            if (!callback.set(i, array->get(i)))
                return false;

        return true;
    }

    if (auto* pair = pairOf(value))
    {
        auto start = vm::toInt(pair->get(0));

        if (auto* elements = vm::objectCast<vm::ArrayObj>(pair->get(1)))
        {
            // The sum is what gets clamped: (5, [a, b]) sets 5 and 6. Whether a step exists is not
            // checked here but left to the callback.
            for (int i = 0; i < elements->getCount(); ++i)
                if (!callback.set(toIndex(start + i), elements->get(i)))
                    return false;

            return true;
        }

        return callback.set(toIndex(start), pair->get(1));
    }

    return callback.set(0, value);
}

// Places the elements from the start cell onwards, column first, wrapping after the last column.
bool fill2D(N2ChangesParserCallback& callback, int columns, int rows, const vm::ArrayObj& elements,
            std::int64_t column, std::int64_t row)
{
    for (int i = 0; i < elements.getCount(); ++i)
    {
        // Tested before each placement, so a list that ends exactly in the last cell still
        // succeeds. With 3 columns and 2 rows, [a, b] from (2, 0) lands in (2, 0) and (0, 1).
        // Without the columns test, a grid without columns would still get a set() for column 0.
        if (row >= rows || columns <= 0)
            return false;

        if (!callback.set(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row), elements.get(i)))
            return false;

        if (++column >= columns)
        {
            column = 0;
            ++row;
        }
    }

    return true;
}

// Writes column and row on success alone; callers pass them uninitialised and must not read them
// after false.
bool cellOf(const vm::Object* value, std::int64_t& column, std::int64_t& row)
{
    auto* cell = pairOf(value);
    if (cell == nullptr)
        return false;

    column = vm::toInt(cell->get(0));
    row = vm::toInt(cell->get(1));
    return true;
}

bool walk2D(N2ChangesParserCallback& callback, int columns, int rows, const vm::Object* value)
{
    if (value == nullptr)
        return true;

    if (auto* array = vm::objectCast<vm::ArrayObj>(value))
    {
        if (array->getCount() == 0)
            return true;

        if (vm::objectCast<vm::TupleObj>(array->get(0)) == nullptr)
            return fill2D(callback, columns, rows, *array, 0, 0);

        for (int i = 0; i < array->getCount(); ++i)
        {
            auto* entry = pairOf(array->get(i));
            std::int64_t column, row;
            if (entry == nullptr || !cellOf(entry->get(0), column, row))
                return false;

            // Positions in a list of pairs are clamped but not compared with the grid; the
            // callback has to judge them.
            if (!callback.set(toIndex(column), toIndex(row), entry->get(1)))
                return false;
        }

        return true;
    }

    if (auto* entry = pairOf(value))
    {
        std::int64_t column, row;
        if (!cellOf(entry->get(0), column, row))
            return false;

        // Besides refusing the cell, this check keeps the 32-bit casts below and in fill2D exact.
        // It runs before the list is looked at, so an outside start cell fails even with an empty
        // list.
        if (column < 0 || column >= columns || row < 0 || row >= rows)
            return false;

        if (auto* elements = vm::objectCast<vm::ArrayObj>(entry->get(1)))
            return fill2D(callback, columns, rows, *elements, column, row);

        return callback.set(static_cast<std::int32_t>(column), static_cast<std::int32_t>(row), entry->get(1));
    }

    return callback.set(0, 0, value);
}

std::unique_ptr<vm::TypeMatcher> tupleOf(std::unique_ptr<vm::TypeMatcher> first,
                                         std::unique_ptr<vm::TypeMatcher> second)
{
    vm::TypeMatcherList elements;
    elements.push_back(std::move(first));
    elements.push_back(std::move(second));
    return vm::makeTupleMatcher(std::move(elements));
}

std::unique_ptr<vm::TypeMatcher> changesMatcher(std::unique_ptr<vm::TypeMatcher> element,
                                                const std::unique_ptr<vm::TypeMatcher>& position)
{
    // The clones have to be made before the last matcher takes element itself by move.
    auto single = element->clone();
    auto list = vm::makeArrayMatcher(true, element->clone());
    auto atPosition = tupleOf(position->clone(), element->clone());
    auto listAtPosition = tupleOf(position->clone(), vm::makeArrayMatcher(true, element->clone()));
    auto pairs = vm::makeArrayMatcher(true, tupleOf(position->clone(), std::move(element)));

    return vm::makeOrMatcher(
        std::move(single),
        vm::makeOrMatcher(std::move(list),
                          vm::makeOrMatcher(std::move(atPosition),
                                            vm::makeOrMatcher(std::move(listAtPosition), std::move(pairs)))));
}

} // namespace

std::unique_ptr<vm::TypeMatcher> makeChangesMatcher(std::unique_ptr<vm::TypeMatcher> element)
{
    return changesMatcher(std::move(element), vm::makeIntegerMatcher());
}

std::unique_ptr<vm::TypeMatcher> makeChangesMatcher2D(std::unique_ptr<vm::TypeMatcher> element)
{
    return changesMatcher(std::move(element), tupleOf(vm::makeIntegerMatcher(), vm::makeIntegerMatcher()));
}

bool parseChanges(const vm::Object* value, N1ChangesParserCallback& callback)
{
    return walkThenFinish(callback, [&] { return walk1D(value, callback); });
}

bool parseChanges2D(N2ChangesParserCallback& callback, int columns, int rows, const vm::Object* value)
{
    return walkThenFinish(callback, [&] { return walk2D(callback, columns, rows, value); });
}

} // namespace attributes
