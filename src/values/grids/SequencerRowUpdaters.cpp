/*
 * Turns a walk's index and value pairs into writes on a sequencer row or on one row of a grid.
 * Each set() checks the index, converts the value and stores it silently, or raises an error and
 * returns false. The row classes share write(), which marks the walk as changed; the grid class
 * keeps its own flag because it targets a GridAttr. finish() comes last and sends the single
 * notification, and assignments accepted before an error stay in place.
 */
#include "values/grids/SequencerRowUpdaters.h"

#include "foundation/memory/ErrorRaiser.h"
#include "values/grids/GridAttr.h"
#include "values/grids/RowAttr.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"

#include <cstring>

namespace attributes
{

namespace
{

constexpr const char* indexOutOfRange = "index out of range";
constexpr int errorLevel = 0;

bool insideRow(std::int32_t index) noexcept
{
    // The unsigned cast folds both bounds into one compare: -1 becomes 4294967295, far above 1023,
    // and is refused.
    return static_cast<std::uint32_t>(index) < static_cast<std::uint32_t>(RowAttr::numSteps);
}

} // namespace

SequencerRowUpdater::SequencerRowUpdater(console::ErrorRaiser& r, RowAttr& target, const char* argument,
                                         rt::MemoryPool& p) noexcept
    : raiser(r), row(target), argumentName(argument), pool(p)
{
}

bool SequencerRowUpdater::set(std::int32_t index, const vm::Object* value)
{
    if (!checkIndex(index))
        return false;

    write(index, vm::toDouble(value));
    return true;
}

void SequencerRowUpdater::finish()
{
    if (changed)
        row.notifyChanged();
}

bool SequencerRowUpdater::checkIndex(std::int32_t index)
{
    if (insideRow(index))
        return true;

    raise(indexOutOfRange);
    return false;
}

void SequencerRowUpdater::raise(const char* message)
{
    console::raiseArgumentError(argumentName, message, pool, raiser, errorLevel);
}

void SequencerRowUpdater::write(std::int32_t index, double value)
{
    row.setValue(index, value, Attribute::Notification::dontSend);
    // Set for every accepted assignment, even one that leaves the stored value as it was.
    changed = true;
}

SequencerTextRowUpdater::SequencerTextRowUpdater(console::ErrorRaiser& r, RowAttr& target,
                                                 const char* argument, rt::MemoryPool& p,
                                                 const char* const* choiceNames, int count) noexcept
    : SequencerRowUpdater(r, target, argument, p), names(choiceNames), numNames(count)
{
}

bool SequencerTextRowUpdater::set(std::int32_t index, const vm::Object* value)
{
    auto* text = vm::objectCast<vm::StringObj>(value);
    // Not a string: the base class checks the index and converts the value itself.
    if (text == nullptr)
        return SequencerRowUpdater::set(index, value);

    // Checked before the names, so a bad index with an unknown name raises the index error alone.
    if (!checkIndex(index))
        return false;

    auto length = static_cast<size_t>(text->getLength());
    for (int i = 0; i < numNames; ++i)
    {
        // Lengths are compared first, so memcmp() stays inside both texts and a mere prefix does
        // not match. With the names "off" and "on", the text "on" passes 1 to write().
        if (std::strlen(names[i]) == length && std::memcmp(names[i], text->getBytes(), length) == 0)
        {
            write(index, i);
            return true;
        }
    }

    raise("given value doesn't match the enumeration values");
    return false;
}

bool SequencerBoolRowUpdater::set(std::int32_t index, const vm::Object* value)
{
    if (!checkIndex(index))
        return false;

    write(index, vm::toBool(value) ? 1.0 : 0.0);
    return true;
}

SequencerPolyPitchesBoolUpdater::SequencerPolyPitchesBoolUpdater(console::ErrorRaiser& r,
                                                                 const char* argument, rt::MemoryPool& p,
                                                                 GridAttr& target, int rowNumber) noexcept
    : raiser(r), argumentName(argument), pool(p), grid(target), row(rowNumber)
{
}

bool SequencerPolyPitchesBoolUpdater::set(std::int32_t index, const vm::Object* value)
{
    if (!insideRow(index))
    {
        console::raiseArgumentError(argumentName, indexOutOfRange, pool, raiser, errorLevel);
        return false;
    }

    grid.setCell(row, index, vm::toBool(value), Attribute::Notification::dontSend);
    changed = true;
    return true;
}

void SequencerPolyPitchesBoolUpdater::finish()
{
    if (changed)
        grid.notifyChanged();
}

} // namespace attributes
