/*
 * Implements the matchers as small classes behind the factory functions, which are the only way to
 * reach them from outside. Leaf matchers test a value's tag, or convert a number and compare it,
 * while the array, tuple and "or" matchers own child matchers and pass matches, describe and clone
 * down to them. An array also asks its element matcher for dependsOnValue, to choose between
 * testing the first element and testing them all. Descriptions are built bottom-up in the caller's
 * pool, with a child's text copied into the parent's and then given back.
 */
#include "values/types/TypeMatcher.h"

#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "values/heap/ElementListObj.h"
#include "values/heap/Object.h"
#include "values/heap/ValueFunctions.h"

namespace vm
{
namespace
{

// Lets a null value be compared like an object, so that a matcher for undefined accepts it.
Tag tagOf(const Object* value) noexcept
{
    return value != nullptr ? value->getTag() : tagUndefined;
}

// Copies a fixed text into the pool, because the caller will deallocate what describe returns;
// handing out the literal itself would break that contract. After release the text belongs to the
// caller.
char* describeAs(rt::MemoryPool& pool, const char* text)
{
    PoolString description(pool);
    description.append(text);
    return description.release();
}

/** Appends a child's description and gives it straight back to the pool. */
void appendDescription(PoolString& description, const TypeMatcher& child, rt::MemoryPool& pool)
{
    // Frees the child's text in its destructor, so the text also goes back when the append below
    // throws because the pool is full.
    struct PoolText
    {
        rt::MemoryPool& pool;
        char* text;
        ~PoolText() { pool.deallocate(text); }
    };

    PoolText childText{pool, child.describe(pool)};
    description.append(childText.text);
}

// Keeps the base class's dependsOnValue, which is false: the answer is the same for all values, so
// an array of "any" is settled by its first element.
class AnyMatcher final : public TypeMatcher
{
public:
    bool matches(const Object*) const override { return true; }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, "any"); }
    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<AnyMatcher>(); }
};

// Accepts the same values as AnyMatcher and differs in its description. Nothing is converted here;
// matches leaves the value as it is.
class AutoBooleanMatcher final : public TypeMatcher
{
public:
    bool matches(const Object*) const override { return true; }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, "boolean (coerced)"); }
    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<AutoBooleanMatcher>(); }
};

// The kind number is translated to a tag once, in the constructor, so matching is a single
// comparison. There is no kind for numbers; they have matchers of their own.
class TypedTypeMatcher final : public TypeMatcher
{
public:
    explicit TypedTypeMatcher(int kind) noexcept : tag(tagForKind(kind)) {}

    bool matches(const Object* value) const override { return tagOf(value) == tag; }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, typeName(tag)); }
    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<TypedTypeMatcher>(*this); }

private:
    // Kind 5 gives tagTuple, while 0 and unknown numbers such as 9 fall to tagUndefined, and the
    // matcher then accepts undefined and null values.
    static Tag tagForKind(int kind) noexcept
    {
        switch (kind)
        {
        case 1:
            return tagSignal;
        case 2:
            return tagBool;
        case 3:
            return tagString;
        case 4:
            return tagMap;
        case 5:
            return tagTuple;
        case 6:
            return tagArray;
        default:
            return tagUndefined;
        }
    }

    Tag tag;
};

/** Integers and floats alike; the three factories differ only in the name. */
class NumberMatcher final : public TypeMatcher
{
public:
    // The text is kept as a pointer and not copied, so it has to outlive the matcher and its
    // clones. The factories pass string literals, which do.
    explicit NumberMatcher(const char* descriptionText) noexcept : name(descriptionText) {}

    // The description plays no part in the test: a matcher named "integer" accepts 1.5 too.
    bool matches(const Object* value) const override { return isNumber(value); }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, name); }
    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<NumberMatcher>(*this); }

private:
    const char* name;
};

// The tests against zero shared by the signed integer and signed float matchers. Zero itself
// satisfies both atLeastZero and atMostZero.
enum class Comparison
{
    atLeastZero,
    atMostZero,
    belowZero,
    aboveZero
};

// Works on the truncated integer or on the double, whichever the caller converted to. For a NaN
// the four comparisons are all false, which is why the float matchers need no separate test.
template <typename T>
bool compareWithZero(T x, Comparison comparison) noexcept
{
    switch (comparison)
    {
    case Comparison::atLeastZero:
        return x >= 0;
    case Comparison::atMostZero:
        return x <= 0;
    case Comparison::belowZero:
        return x < 0;
    case Comparison::aboveZero:
        return x > 0;
    }

    return false;
}

/** The four signed integer kinds: the number is truncated toward zero first. */
class SignedIntMatcher final : public TypeMatcher
{
public:
    SignedIntMatcher(Comparison c, const char* descriptionText) noexcept
        : comparison(c), name(descriptionText)
    {
    }

    // The kind is tested first, so toInt is applied to numbers only. Truncation decides near zero:
    // -0.5 becomes 0, which matches "nonnegative integer" and "nonpositive integer" but not
    // "negative integer".
    bool matches(const Object* value) const override
    {
        return isNumber(value) && compareWithZero(toInt(value), comparison);
    }

    // Two numbers can get different answers here, so an array with this element matcher has to
    // test each element.
    bool dependsOnValue() const override { return true; }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, name); }
    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<SignedIntMatcher>(*this); }

private:
    Comparison comparison;
    const char* name;
};

/** The four signed float kinds: the number is compared as a double (NaN never matches). */
class SignedFloatMatcher final : public TypeMatcher
{
public:
    SignedFloatMatcher(Comparison c, const char* descriptionText) noexcept
        : comparison(c), name(descriptionText)
    {
    }

    // No truncation here: -0.5 matches "negative float", although the integer counterpart sees it
    // as 0 and refuses it.
    bool matches(const Object* value) const override
    {
        return isNumber(value) && compareWithZero(toDouble(value), comparison);
    }

    bool dependsOnValue() const override { return true; }
    char* describe(rt::MemoryPool& pool) const override { return describeAs(pool, name); }
    std::unique_ptr<TypeMatcher> clone() const override
    {
        return std::make_unique<SignedFloatMatcher>(*this);
    }

private:
    Comparison comparison;
    const char* name;
};

// Both bounds are included. If low is greater than high, no number matches, since the constructor
// does not swap them.
class IntRangeMatcher final : public TypeMatcher
{
public:
    IntRangeMatcher(std::int32_t lowest, std::int32_t highest) noexcept : low(lowest), high(highest) {}

    bool matches(const Object* value) const override
    {
        if (!isNumber(value))
            return false;

        // The range applies after truncation: with bounds 0 and 3, 3.9 becomes 3 and -0.9 becomes
        // 0, so both match, while 4.0 does not.
        auto i = toInt(value);
        return i >= low && i <= high;
    }

    bool dependsOnValue() const override { return true; }

    // The bounds are joined by a plain "-", so a negative one brings its own sign: -5 and 5 read
    // "integer (-5-5)".
    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        description.append("integer (");
        description.append(static_cast<int>(low));
        description.append("-");
        description.append(static_cast<int>(high));
        description.append(")");
        return description.release();
    }

    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<IntRangeMatcher>(*this); }

private:
    std::int32_t low, high;
};

class FloatRangeMatcher final : public TypeMatcher
{
public:
    FloatRangeMatcher(double lowest, double highest) noexcept : low(lowest), high(highest) {}

    bool matches(const Object* value) const override
    {
        if (!isNumber(value))
            return false;

        auto d = toDouble(value);
        // A NaN fails both comparisons and is refused without a test of its own; rewriting this as
        // a negated "outside" test would let it in.
        return d >= low && d <= high;
    }

    bool dependsOnValue() const override { return true; }

    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        description.append("float (");
        description.append(low);
        description.append("-");
        description.append(high);
        description.append(")");
        return description.release();
    }

    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<FloatRangeMatcher>(*this); }

private:
    double low, high;
};

// Combines a rule about emptiness with an optional element matcher. A null element means the
// content does not matter, so each method has to check for it before using the pointer.
class ArrayMatcher final : public TypeMatcher
{
public:
    ArrayMatcher(bool allowsEmptyArrays, std::unique_ptr<TypeMatcher> elementMatcher) noexcept
        : allowsEmpty(allowsEmptyArrays), element(std::move(elementMatcher))
    {
    }

    bool matches(const Object* value) const override
    {
        // The cast gives null for a value that is not an array, which ends the test before the
        // count is read.
        auto* array = objectCast<ArrayObj>(value);

        if (array == nullptr)
            return false;

        auto count = array->getCount();

        // An empty array is settled here by allowsEmpty alone, so "array[string]" accepts it. This
        // must stay ahead of the element tests, because get(0) below needs at least one element.
        if (count == 0)
            return allowsEmpty;

        if (element == nullptr)
            return true;

        // Arrays are homogeneous and no value-blind matcher tells an integer from
        // a float, so then the first element speaks for all of them.
        if (!element->dependsOnValue())
            return element->matches(array->get(0));

        // Reached when elements of one kind can differ in their answer: for "array[positive
        // integer]" the array 3, 0, 5 is refused at its second element.
        for (int i = 0; i < count; ++i)
            if (!element->matches(array->get(i)))
                return false;

        return true;
    }

    bool dependsOnValue() const override { return element != nullptr && element->dependsOnValue(); }

    // With a null element the brackets stay empty, giving "array[]" or "nonempty array[]".
    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        description.append(allowsEmpty ? "array[" : "nonempty array[");

        if (element != nullptr)
            appendDescription(description, *element, pool);

        description.append("]");
        return description.release();
    }

    // The child has to be cloned explicitly, since a unique_ptr cannot be copied; the leaf
    // matchers can simply copy themselves.
    std::unique_ptr<TypeMatcher> clone() const override
    {
        return std::make_unique<ArrayMatcher>(allowsEmpty, element != nullptr ? element->clone() : nullptr);
    }

private:
    bool allowsEmpty;
    std::unique_ptr<TypeMatcher> element;
};

// Holds one matcher per position. The pointers are used without a check, so none of them may be
// null.
class TupleMatcher final : public TypeMatcher
{
public:
    explicit TupleMatcher(TypeMatcherList elementMatchers) noexcept : elements(std::move(elementMatchers)) {}

    bool matches(const Object* value) const override
    {
        auto* tuple = objectCast<TupleObj>(value);

        // Comparing the counts first keeps the index into `elements` within bounds in the loop
        // below. With an empty matcher list only the empty tuple matches.
        if (tuple == nullptr || tuple->getCount() != static_cast<int>(elements.size()))
            return false;

        for (int i = 0; i < tuple->getCount(); ++i)
            if (!elements[(size_t)i]->matches(tuple->get(i)))
                return false;

        return true;
    }

    // True even when no child depends on the value, because tuples of different lengths share a
    // kind and get different answers; an array of tuples therefore tests each one.
    bool dependsOnValue() const override { return true; }

    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        description.append("tuple(");

        // The separator is a comma without a blank, as in "tuple(integer,float)".
        for (size_t i = 0; i < elements.size(); ++i)
        {
            if (i > 0)
                description.append(",");

            appendDescription(description, *elements[i], pool);
        }

        description.append(")");
        return description.release();
    }

    std::unique_ptr<TypeMatcher> clone() const override
    {
        TypeMatcherList copies;
        copies.reserve(elements.size());

        for (auto& e : elements)
            copies.push_back(e->clone());

        return std::make_unique<TupleMatcher>(std::move(copies));
    }

private:
    TypeMatcherList elements;
};

// Tests the length and ignores the elements, so a count of 2 accepts a pair of whatever content
// and reads "2-tuple".
class NTupleMatcher final : public TypeMatcher
{
public:
    explicit NTupleMatcher(int numElements) noexcept : count(numElements) {}

    bool matches(const Object* value) const override
    {
        auto* tuple = objectCast<TupleObj>(value);
        return tuple != nullptr && tuple->getCount() == count;
    }

    bool dependsOnValue() const override { return true; }

    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        description.append(count);
        description.append("-tuple");
        return description.release();
    }

    std::unique_ptr<TypeMatcher> clone() const override { return std::make_unique<NTupleMatcher>(*this); }

private:
    int count;
};

// Owns two alternatives, neither of which may be null. Longer chains nest: the parser turns
// "signal or map or string" into an OrMatcher whose first child is another one.
class OrMatcher final : public TypeMatcher
{
public:
    OrMatcher(std::unique_ptr<TypeMatcher> firstMatcher, std::unique_ptr<TypeMatcher> secondMatcher) noexcept
        : first(std::move(firstMatcher)), second(std::move(secondMatcher))
    {
    }

    bool matches(const Object* value) const override
    {
        // The second alternative is tried only when the first refuses.
        return first->matches(value) || second->matches(value);
    }

    // One value-dependent side is enough, because the combined answer can then differ between two
    // values of the same kind.
    bool dependsOnValue() const override { return first->dependsOnValue() || second->dependsOnValue(); }

    // No parentheses are added, so a nested chain reads as one flat list such as "signal or map or
    // string".
    char* describe(rt::MemoryPool& pool) const override
    {
        PoolString description(pool);
        appendDescription(description, *first, pool);
        description.append(" or ");
        appendDescription(description, *second, pool);
        return description.release();
    }

    std::unique_ptr<TypeMatcher> clone() const override
    {
        return std::make_unique<OrMatcher>(first->clone(), second->clone());
    }

private:
    std::unique_ptr<TypeMatcher> first, second;
};

} // namespace

std::unique_ptr<TypeMatcher> makeAnyMatcher()
{
    return std::make_unique<AnyMatcher>();
}

std::unique_ptr<TypeMatcher> makeAutoBooleanMatcher()
{
    return std::make_unique<AutoBooleanMatcher>();
}

// The number is not checked here; one outside the known kinds yields the matcher for undefined
// rather than an error.
std::unique_ptr<TypeMatcher> makeTypeMatcher(int kind)
{
    return std::make_unique<TypedTypeMatcher>(kind);
}

std::unique_ptr<TypeMatcher> makeNumberMatcher()
{
    return std::make_unique<NumberMatcher>("number");
}

// The same class as for "number" and "float"; for a test that looks at the truncated value, use
// one of the signed or range factories.
std::unique_ptr<TypeMatcher> makeIntegerMatcher()
{
    return std::make_unique<NumberMatcher>("integer");
}

std::unique_ptr<TypeMatcher> makeFloatMatcher()
{
    return std::make_unique<NumberMatcher>("float");
}

std::unique_ptr<TypeMatcher> makeNonNegIntMatcher()
{
    return std::make_unique<SignedIntMatcher>(Comparison::atLeastZero, "nonnegative integer");
}

std::unique_ptr<TypeMatcher> makeNonPosIntMatcher()
{
    return std::make_unique<SignedIntMatcher>(Comparison::atMostZero, "nonpositive integer");
}

std::unique_ptr<TypeMatcher> makeNegIntMatcher()
{
    return std::make_unique<SignedIntMatcher>(Comparison::belowZero, "negative integer");
}

// 0.5 is refused because it truncates to 0; makePosFloatMatcher accepts it.
std::unique_ptr<TypeMatcher> makePosIntMatcher()
{
    return std::make_unique<SignedIntMatcher>(Comparison::aboveZero, "positive integer");
}

std::unique_ptr<TypeMatcher> makeNonNegFloatMatcher()
{
    return std::make_unique<SignedFloatMatcher>(Comparison::atLeastZero, "nonnegative float");
}

std::unique_ptr<TypeMatcher> makeNonPosFloatMatcher()
{
    return std::make_unique<SignedFloatMatcher>(Comparison::atMostZero, "nonpositive float");
}

std::unique_ptr<TypeMatcher> makeNegFloatMatcher()
{
    return std::make_unique<SignedFloatMatcher>(Comparison::belowZero, "negative float");
}

std::unique_ptr<TypeMatcher> makePosFloatMatcher()
{
    return std::make_unique<SignedFloatMatcher>(Comparison::aboveZero, "positive float");
}

std::unique_ptr<TypeMatcher> makeIntRangeMatcher(std::int32_t low, std::int32_t high)
{
    return std::make_unique<IntRangeMatcher>(low, high);
}

std::unique_ptr<TypeMatcher> makeFloatRangeMatcher(double low, double high)
{
    return std::make_unique<FloatRangeMatcher>(low, high);
}

// Null is allowed for the element here, in contrast to the children of makeTupleMatcher and
// makeOrMatcher.
std::unique_ptr<TypeMatcher> makeArrayMatcher(bool allowsEmpty, std::unique_ptr<TypeMatcher> element)
{
    return std::make_unique<ArrayMatcher>(allowsEmpty, std::move(element));
}

std::unique_ptr<TypeMatcher> makeTupleMatcher(TypeMatcherList elements)
{
    return std::make_unique<TupleMatcher>(std::move(elements));
}

std::unique_ptr<TypeMatcher> makeNTupleMatcher(int count)
{
    return std::make_unique<NTupleMatcher>(count);
}

// Both arguments must be non-null, since OrMatcher calls them unchecked. The first is tested first
// and named first in the description.
std::unique_ptr<TypeMatcher> makeOrMatcher(std::unique_ptr<TypeMatcher> first,
                                           std::unique_ptr<TypeMatcher> second)
{
    return std::make_unique<OrMatcher>(std::move(first), std::move(second));
}

} // namespace vm
