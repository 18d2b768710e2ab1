#pragma once

#include "values/heap/Object.h"

#include <cstdint>

class PoolString;

/*
    Tests and coercions that every operator uses on values of any kind.
    A null value reads as undefined. Audio thread (they allocate nothing except
    toText, which appends to a pool string).
*/

namespace vm
{

/** Integer or float. */
bool isNumber(const Object* value) noexcept;

/** Tags 9 to 21. */
bool isMidi(const Object* value) noexcept;

/** Equal tags, or both numbers (integer and float). */
bool typesCompatible(int tagA, int tagB) noexcept;

/** Tags 0 to 5, 7 and 8: maps and MIDI values cannot be keys. */
bool isValidMapKeyType(int tag) noexcept;

/** undefined 0; signal and MIDI 1; boolean 0 or 1; integer its value; float
    truncated toward zero (NaN and out-of-range give -2^63); string, map, tuple
    and array 1 when non-empty, else 0. */
std::int64_t toInt(const Object* value) noexcept;

/** As toInt, with floats kept as they are. */
double toDouble(const Object* value) noexcept;

/** undefined false; signal and MIDI true; numbers non-zero (NaN is true);
    containers and strings non-empty. */
bool toBool(const Object* value) noexcept;

inline bool isFalsy(const Object* value) noexcept
{
    return !toBool(value);
}

/** A float equal to 0.0 or an integer equal to 0; false for anything else. */
bool isZero(const Object* value) noexcept;

/** Rounds half away from zero. Throws boost::math::rounding_error for NaN,
    infinities and results outside the signed 64-bit range. */
std::int64_t roundToInt64(double value);

/** The same without throwing, for the audio thread: false (result untouched)
    where roundToInt64() would throw. */
bool tryRoundToInt64(double value, std::int64_t& result) noexcept;

/** Appends the text form of a value: "undefined", "signal", "true", integers
    with "%lld", floats with "%.14g", strings as their raw bytes, maps as
    "{k: v, ...}", tuples as "(a, b)", arrays as "[a, b]"; MIDI values append
    nothing. Throws rt::AllocError when the pool is full. */
void toText(const Object* value, PoolString& text);

} // namespace vm
