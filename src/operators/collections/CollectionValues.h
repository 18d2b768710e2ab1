#pragma once

#include "values/heap/ElementListObj.h"
#include "values/heap/MapObj.h"
#include "values/heap/ObjectFactory.h"
#include "values/types/TypeMatcher.h"

#include <memory>

/*
    Helpers of the collection operators. Every edit is made on a new value (a
    shallow copy: the same element objects), never on a value an operator
    received, which other cables may hold too. Audio thread; values come from
    the value factory, which throws rt::AllocError only when the real-time pool
    is exhausted.
*/
namespace operators::collections
{

/** The longest array a length taken from a value may ask for ("fill array",
    "build array", the sequences); longer asks raise "unexpected size specified". */
constexpr std::int64_t maxBuiltLength = 1 << 16;

/** A new array of `count` elements of `source` from `first` on. */
vm::ArrayObj* copyRange(vm::ObjectFactory& factory, const vm::ElementListObj& source, int first, int count);

/** Appends `count` elements of `source` from `first` on at `position` of `target`. */
void copyInto(vm::ElementListObj& target, int position, const vm::ElementListObj& source, int first,
              int count);

/** A new map with the entries of `source` in order. */
vm::MapObj* copyMap(vm::ObjectFactory& factory, const vm::MapObj& source);

/** An array may only hold values of its first element's kind: false when `value`'s tag differs. */
bool fitsArray(const vm::ArrayObj& array, const vm::Object* value) noexcept;

/** The kinds of two arrays may be joined: either is empty or their first elements' tags agree. */
bool joinable(const vm::ArrayObj& a, const vm::ArrayObj& b) noexcept;

/**
    Writes "array cannot contain elements of different types: <a> and <b>"
    into `text` (the type names of the two tags), for the operators that
    refuse mixed arrays. No allocation.
*/
void describeMixedTypes(char (&text)[96], int tagA, int tagB) noexcept;

// The inlet types of the collection operators, by the description they quote.
std::unique_ptr<vm::TypeMatcher> anArray();         ///< "array": any array, empty ones included
std::unique_ptr<vm::TypeMatcher> arrayOfAny();      ///< array[any]
std::unique_ptr<vm::TypeMatcher> arrayOfNothing();  ///< array[]
std::unique_ptr<vm::TypeMatcher> nonEmptyArray();   ///< nonempty array[]
std::unique_ptr<vm::TypeMatcher> anyPair();         ///< tuple(any,any)
std::unique_ptr<vm::TypeMatcher> pairOrPairs();     ///< tuple(any,any) or array[tuple(any,any)]
std::unique_ptr<vm::TypeMatcher> arrayTupleOrMap(); ///< array, tuple or map
std::unique_ptr<vm::TypeMatcher> arrayOrMap();      ///< array or map
std::unique_ptr<vm::TypeMatcher> numberOrNumbers(); ///< nonempty array[number] or number
std::unique_ptr<vm::TypeMatcher> aString();         ///< string

} // namespace operators::collections
