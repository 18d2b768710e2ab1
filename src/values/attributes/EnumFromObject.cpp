/*
 * Sets an enumeration from a number or a string: a match returns at once, while a mismatch falls
 * out of its branch to the shared error at the end. Other kinds return before that error, so false
 * alone does not tell the caller whether one was raised.
 */
#include "values/attributes/EnumFromObject.h"

#include "foundation/memory/ErrorRaiser.h"
#include "values/attributes/AttrEnum.h"
#include "values/heap/StringObj.h"
#include "values/heap/ValueFunctions.h"

#include <cstring>

namespace attributes
{

namespace
{

bool equalsIgnoringAsciiCase(const char* name, const char* bytes, int length) noexcept
{
    // With equal lengths established, the loop can run by count and needs no terminator in bytes.
    if (std::strlen(name) != static_cast<size_t>(length))
        return false;

    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };

    for (int i = 0; i < length; ++i)
        if (lower(name[i]) != lower(bytes[i]))
            return false;

    return true;
}

} // namespace

bool setEnumFromObject(AttrEnum& target, const char* argumentName, rt::MemoryPool& pool,
                       const vm::Object* value, const char* const* choiceNames, int numNames,
                       console::ErrorRaiser& raiser)
{
    if (vm::isNumber(value))
    {
        auto index = vm::toInt(value);
        // With a maximum of 3, the numbers 0 to 3 are accepted, while -1 and 4 go on to the error.
        if (index >= 0 && index <= target.getMaximum())
        {
            target.setValue(static_cast<int>(index), Attribute::Notification::send);
            return true;
        }
    }
    else if (auto* text = vm::objectCast<vm::StringObj>(value))
    {
        for (int i = 0; i < numNames; ++i)
        {
            if (equalsIgnoringAsciiCase(choiceNames[i], text->getBytes(), text->getLength()))
            {
                // The position in choiceNames is the value stored, so the names must be in
                // enumeration order.
                target.setValue(i, Attribute::Notification::send);
                return true;
            }
        }
    }
    else
    {
        return false;
    }

    console::raiseArgumentError(argumentName, "given value doesn't match the enumeration values", pool,
                                raiser, 0);
    return false;
}

} // namespace attributes
