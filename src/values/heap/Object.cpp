/*
 * Names the value kinds and compares those without pool memory. Integers and floats are compared
 * across kinds through one exact test, used from both sides so that the order of the operands does
 * not matter. The other comparisons need equal tags.
 */
#include "values/heap/Object.h"

#include <cmath>

namespace vm
{

const char* typeName(int tag) noexcept
{
    // Indexed by tag number, so the order must follow the Tag enum; a missing name would leave a
    // null pointer at the end.
    static const char* const names[numTags] = {
        "undefined",  "signal",    "boolean",         "integer",      "float",   "string",
        "map",        "tuple",     "array",           "noteon",       "noteoff", "program",
        "controller", "pitchbend", "channelpressure", "polypressure", "start",   "stop",
        "continue",   "clock",     "songposition",    "sysex"};

    return tag >= 0 && tag < numTags ? names[tag] : "";
}

bool intEqualsDouble(std::int64_t i, double d) noexcept
{
    // 2^63 is exact as a double; anything at or beyond it (or NaN) cannot equal an int64.
    constexpr double twoTo63 = 9223372036854775808.0;

    // The range test is written as a negation so that NaN, which fails both comparisons, is
    // rejected too. It must precede the cast below, which is undefined for a double outside the
    // int64 range. A fraction such as 2.5 fails the second test.
    if (!(d >= -twoTo63 && d < twoTo63) || std::trunc(d) != d)
        return false;

    // Comparing as integers keeps 9007199254740993 unequal to 9007199254740992.0; converted to
    // double, the integer would round to a match.
    return static_cast<std::int64_t>(d) == i;
}

bool TagOnlyObj::equals(const Object* other) const
{
    return other != nullptr && other->getTag() == getTag();
}

bool BoolObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    auto* b = objectCast<BoolObj>(other);
    return b != nullptr && b->value == value;
}

bool IntObj::equals(const Object* other) const
{
    if (other == this)
        return true;

    if (auto* i = objectCast<IntObj>(other))
        return i->value == value;

    if (auto* f = objectCast<FloatObj>(other))
        return intEqualsDouble(value, f->getValue());

    return false;
}

bool FloatObj::equals(const Object* other) const
{
    // Also makes a NaN value equal to itself, though two separate NaN objects are unequal.
    if (other == this)
        return true;

    if (auto* f = objectCast<FloatObj>(other))
        return f->value == value;

    if (auto* i = objectCast<IntObj>(other))
        return intEqualsDouble(i->getValue(), value);

    return false;
}

} // namespace vm
