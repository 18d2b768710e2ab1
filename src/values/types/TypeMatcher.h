#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace rt
{
class MemoryPool;
}

namespace vm
{

class Object;

/**
    A predicate over values: the accepted type of an inlet.

    An operator builds its matchers with the factory functions below (or parses
    one from a type expression, see TypeExpression.h), and the inlet refuses a
    value the matcher does not match, quoting describe() in the message.

    A matcher owns its children and is immutable once made, so the audio thread
    may read one while the message thread builds another. Construction, clone()
    and destruction belong to the message thread; matches() and describe() run
    on the audio thread and take no lock and nothing from the general heap.
*/
class TypeMatcher
{
public:
    virtual ~TypeMatcher() = default;

    /** Never fails: a kind the matcher does not know simply does not match.
        A null value reads as undefined. */
    virtual bool matches(const Object* value) const = 0;

    /** Whether two values of the same kind can get different answers. */
    virtual bool dependsOnValue() const { return false; }

    /** The description quoted by type errors, as a zero-terminated text taken
        from `pool`; the caller gives it back with rt::MemoryPool::deallocate.
        Throws rt::AllocError when the pool is full. */
    virtual char* describe(rt::MemoryPool& pool) const = 0;

    /** An independent copy, children included. */
    virtual std::unique_ptr<TypeMatcher> clone() const = 0;
};

using TypeMatcherList = std::vector<std::unique_ptr<TypeMatcher>>;

/** Every value; "any". */
std::unique_ptr<TypeMatcher> makeAnyMatcher();

/** Every value, which the operator reads as a boolean; "boolean (coerced)". */
std::unique_ptr<TypeMatcher> makeAutoBooleanMatcher();

/** The kind numbers of makeTypeMatcher. */
namespace kinds
{
constexpr int undefined = 0, signal = 1, boolean = 2, string = 3, map = 4, tuple = 5, array = 6;
}

/** Exactly one kind: 1 signal, 2 boolean, 3 string, 4 map, 5 tuple, 6 array (see kinds);
    0 and any other number mean undefined. Described by the kind's type name. */
std::unique_ptr<TypeMatcher> makeTypeMatcher(int kind);

/** Integers and floats alike, whichever of the three is used; they differ
    only in the description: "number", "integer", "float". */
std::unique_ptr<TypeMatcher> makeNumberMatcher();
std::unique_ptr<TypeMatcher> makeIntegerMatcher();
std::unique_ptr<TypeMatcher> makeFloatMatcher();

/** Numbers whose value truncated toward zero is >= 0, <= 0, < 0, > 0. */
std::unique_ptr<TypeMatcher> makeNonNegIntMatcher();
std::unique_ptr<TypeMatcher> makeNonPosIntMatcher();
std::unique_ptr<TypeMatcher> makeNegIntMatcher();
std::unique_ptr<TypeMatcher> makePosIntMatcher();

/** Numbers whose value as a double is >= 0, <= 0, < 0, > 0. */
std::unique_ptr<TypeMatcher> makeNonNegFloatMatcher();
std::unique_ptr<TypeMatcher> makeNonPosFloatMatcher();
std::unique_ptr<TypeMatcher> makeNegFloatMatcher();
std::unique_ptr<TypeMatcher> makePosFloatMatcher();

/** Numbers whose truncated value lies in [low, high]; "integer (low-high)". */
std::unique_ptr<TypeMatcher> makeIntRangeMatcher(std::int32_t low, std::int32_t high);

/** Numbers whose value lies in [low, high] (NaN never); "float (low-high)". */
std::unique_ptr<TypeMatcher> makeFloatRangeMatcher(double low, double high);

/** Arrays, with or without the empty array, whose elements match `element`
    (any content when it is null). Takes ownership of the element matcher. */
std::unique_ptr<TypeMatcher> makeArrayMatcher(bool allowsEmpty, std::unique_ptr<TypeMatcher> element);

/** Tuples of exactly as many elements as there are matchers, each matching
    the matcher at its position. Takes ownership of the matchers. */
std::unique_ptr<TypeMatcher> makeTupleMatcher(TypeMatcherList elements);

/** Tuples of exactly `count` elements of any kind; "<count>-tuple". */
std::unique_ptr<TypeMatcher> makeNTupleMatcher(int count);

/** Values that `first` matches, or else `second`. Takes ownership of both. */
std::unique_ptr<TypeMatcher> makeOrMatcher(std::unique_ptr<TypeMatcher> first,
                                           std::unique_ptr<TypeMatcher> second);

} // namespace vm
