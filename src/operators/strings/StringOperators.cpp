/*
 * Measures, joins, cuts and searches strings by byte. The length operator answers directly in
 * doReceive(), checking the type itself. The other three declare their inlets with default texts
 * and matchers, and receive the values in that order in call(), where they send one result or end
 * through fail().
 */
#include "operators/strings/StringOperators.h"

#include "foundation/memory/PoolString.h"
#include "operators/collections/CollectionValues.h"
#include "patch/cables/Outlet.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"

#include <cstring>

namespace module
{

using operators::addOutlet;
using operators::collections::aString;

namespace
{
// The cast is unchecked and the value must not be null, so use it only for entries declared with
// aString in the constructor's inlet list.
const vm::StringObj& asString(const vm::Object* value) noexcept
{
    return *static_cast<const vm::StringObj*>(value);
}

std::unique_ptr<vm::TypeMatcher> numberAsInteger()
{
    return vm::makeIntegerMatcher();
}
} // namespace

//==============================================================================
StringLength::StringLength(int id, int serial, operators::TypeId type, Operator* parent,
                           const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    operators::addTypedInlet(*this, 0, "string", true, aString());
    outlet = addOutlet(*this, 0, "length");
}

bool StringLength::doReceive(int, const vm::Object* value, dataflow::CallState& state)
{
    // The cast result is tested because a value that isn't a string must end the call with false
    // rather than be read.
    const auto* string = vm::objectCast<vm::StringObj>(value);
    return string != nullptr && outlet->sendInt(string->getLength(), state);
}

//==============================================================================
StringConcat::StringConcat(int id, int serial, operators::TypeId type, Operator* parent,
                           const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"string 1", "''", aString}, {"string 2", "''", aString}}, 9)
{
    outlet = addOutlet(*this);
}

bool StringConcat::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& first = asString(values[0]);
    const auto& second = asString(values[1]);

    PoolString joined(*getPool());
    // Both parts are appended by explicit byte count, and the new string object is made from the
    // joined bytes and their total length.
    joined.append(first.getBytes(), first.getLength());
    joined.append(second.getBytes(), second.getLength());
    return outlet->send(getFactory()->makeString(joined.c_str(), joined.length()), state);
}

//==============================================================================
Substring::Substring(int id, int serial, operators::TypeId type, Operator* parent, const CommonOpObjs& common)
    : CallOperator(
          id, serial, type, parent, common,
          {{"string", "''", aString}, {"begin", "0", numberAsInteger}, {"end", "-1", numberAsInteger}}, 9)
{
    outlet = addOutlet(*this);
}

bool Substring::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& string = asString(values[0]);
    const std::int64_t length = string.getLength();

    std::int64_t begin = vm::toInt(values[1]);
    // Adding length + 1 makes -1 the position after the last byte. For "hello", -1 becomes 5 and
    // -2 becomes 4, while -7 becomes -1 and is refused below.
    if (begin < 0)
        begin += length + 1;
    // begin may equal the length, which leaves an empty result.
    if (begin < 0 || begin > length)
        return fail("begin index out of range");

    std::int64_t end = vm::toInt(values[2]);
    if (end < 0)
        end += length + 1;
    if (end < 0 || end > length)
        return fail("end index out of range");

    // Compared only after both positions are resolved, since a raw end of -1 would look smaller
    // than begin. Equal positions pass and give an empty string.
    if (end < begin)
        return fail("negative length");

    // end is exclusive: "hello" with begin 1 and end -2 covers bytes 1 to 3, "ell". The checks
    // above keep the difference between 0 and the string's length.
    return outlet->send(getFactory()->makeString(string.getBytes() + begin, static_cast<int>(end - begin)),
                        state);
}

//==============================================================================
FindSubstring::FindSubstring(int id, int serial, operators::TypeId type, Operator* parent,
                             const CommonOpObjs& common)
    : CallOperator(id, serial, type, parent, common,
                   {{"string", "''", aString}, {"substring", "''", aString}}, 9)
{
    outlet = addOutlet(*this);
}

bool FindSubstring::call(const vm::Object* const* values, dataflow::CallState& state)
{
    const auto& string = asString(values[0]);
    const auto& wanted = asString(values[1]);
    // An empty text would match at position 0 of any string, so it is refused instead of reported
    // as found.
    if (wanted.getLength() == 0)
        return fail("substring cannot be an empty string");

    std::int64_t found = -1;
    // The bound keeps memcmp() inside the string. A substring longer than the string never enters
    // the loop and leaves -1; "ba" in "ababa" stops at 1, the first match.
    for (int at = 0; at + wanted.getLength() <= string.getLength(); ++at)
        if (std::memcmp(string.getBytes() + at, wanted.getBytes(), (size_t)wanted.getLength()) == 0)
        {
            found = at;
            break;
        }
    return outlet->sendInt(found, state);
}

} // namespace module
