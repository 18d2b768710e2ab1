/*
 * Builds matchers straight from their factories and checks what they say of themselves, what they
 * accept and how they behave when cloned or short of memory. dependsOnValue ties several tests
 * together: it tells whether a matcher looks beyond the type, and an array matcher uses this to
 * decide between testing the first element and testing each one. The fixture supplies the objects
 * to match from one heap, and its describe helper takes its texts from the same pool. The last
 * test uses a small pool of its own, so that running out of memory can be provoked and measured.
 */
#include "values/types/TypeMatcher.h"
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>

using namespace vm;

namespace
{

// The pool comes first because the heap is built on it and the factory on the heap; destruction
// runs the other way.
class TypeMatcherTest : public ::testing::Test
{
protected:
    rt::MemoryPool pool{1024 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};

    // The text belongs to the pool, so it is copied before it is handed back.
    std::string describe(const TypeMatcher& matcher)
    {
        auto* text = matcher.describe(pool);
        std::string result(text);
        pool.deallocate(text);
        return result;
    }

    // Elements are stored without a type check, which lets a test build a mixed array on purpose.
    const Object* array(std::initializer_list<const Object*> elements)
    {
        auto* a = factory.makeArray((int)elements.size());
        int i = 0;
        for (auto* e : elements)
            a->set(i++, e);
        return a;
    }

    const Object* tuple(std::initializer_list<const Object*> elements)
    {
        auto* t = factory.makeTuple((int)elements.size());
        int i = 0;
        for (auto* e : elements)
            t->set(i++, e);
        return t;
    }

    const Object* num(std::int64_t v) { return factory.makeInt(v); }
    const Object* flt(double v) { return factory.makeFloat(v); }
    // The length is passed along, so the text ends at its first null character.
    const Object* str(const char* s) { return factory.makeString(s, (int)std::strlen(s)); }
};

// Matchers are held by unique_ptr, which cannot be copied out of a braced list, so the list is
// filled by moving them in.
TypeMatcherList list(std::unique_ptr<TypeMatcher> a, std::unique_ptr<TypeMatcher> b)
{
    TypeMatcherList l;
    l.push_back(std::move(a));
    l.push_back(std::move(b));
    return l;
}

} // namespace

TEST_F(TypeMatcherTest, EveryFactoryDescribesItselfWithItsOwnText)
{
    struct Case
    {
        std::unique_ptr<TypeMatcher> matcher;
        const char* description;
        bool dependsOnValue;
    };

    // Kind codes run from 0 to 6, and 7 and -1 fall back to "undefined". The last column shows how
    // dependence spreads: an array takes it from its element matcher, an "or" has it once one side
    // does, and tuple matchers with a fixed count report it even when their elements do not. The
    // hyphen in a range separates its ends, so (-5-5) runs from -5 to 5.
    Case cases[] = {
        {makeAnyMatcher(), "any", false},
        {makeAutoBooleanMatcher(), "boolean (coerced)", false},
        {makeTypeMatcher(0), "undefined", false},
        {makeTypeMatcher(1), "signal", false},
        {makeTypeMatcher(2), "boolean", false},
        {makeTypeMatcher(3), "string", false},
        {makeTypeMatcher(4), "map", false},
        {makeTypeMatcher(5), "tuple", false},
        {makeTypeMatcher(6), "array", false},
        {makeTypeMatcher(7), "undefined", false},
        {makeTypeMatcher(-1), "undefined", false},
        {makeNumberMatcher(), "number", false},
        {makeIntegerMatcher(), "integer", false},
        {makeFloatMatcher(), "float", false},
        {makeNonNegIntMatcher(), "nonnegative integer", true},
        {makeNonPosIntMatcher(), "nonpositive integer", true},
        {makeNegIntMatcher(), "negative integer", true},
        {makePosIntMatcher(), "positive integer", true},
        {makeNonNegFloatMatcher(), "nonnegative float", true},
        {makeNonPosFloatMatcher(), "nonpositive float", true},
        {makeNegFloatMatcher(), "negative float", true},
        {makePosFloatMatcher(), "positive float", true},
        {makeIntRangeMatcher(0, 127), "integer (0-127)", true},
        {makeIntRangeMatcher(-5, 5), "integer (-5-5)", true},
        {makeFloatRangeMatcher(0.5, 2.0), "float (0.5-2)", true},
        {makeFloatRangeMatcher(-1.0 / 3.0, 1e20), "float (-0.33333333333333-1e+20)", true},
        {makeArrayMatcher(true, nullptr), "array[]", false},
        {makeArrayMatcher(false, nullptr), "nonempty array[]", false},
        {makeArrayMatcher(true, makeIntegerMatcher()), "array[integer]", false},
        {makeArrayMatcher(false, makePosIntMatcher()), "nonempty array[positive integer]", true},
        {makeTupleMatcher({}), "tuple()", true},
        {makeTupleMatcher(list(makeIntegerMatcher(), makeFloatMatcher())), "tuple(integer,float)", true},
        {makeNTupleMatcher(3), "3-tuple", true},
        {makeOrMatcher(makeIntegerMatcher(), makeArrayMatcher(true, makeIntegerMatcher())),
         "integer or array[integer]", false},
        {makeOrMatcher(makeIntegerMatcher(), makeIntRangeMatcher(1, 2)), "integer or integer (1-2)", true},
    };

    for (auto& c : cases)
    {
        EXPECT_EQ(describe(*c.matcher), c.description);
        EXPECT_EQ(c.matcher->dependsOnValue(), c.dependsOnValue) << c.description;
    }
}

TEST_F(TypeMatcherTest, NumberMatchersAcceptIntegersAndFloatsAlike)
{
    // The integer matcher accepts 2.5 as it stands: the name does not demand a whole number.
    EXPECT_TRUE(makeIntegerMatcher()->matches(flt(2.5)));
    EXPECT_TRUE(makeFloatMatcher()->matches(num(3)));
    EXPECT_TRUE(makeNumberMatcher()->matches(num(3)));
    // Text that looks like a number is not converted.
    EXPECT_FALSE(makeIntegerMatcher()->matches(str("3")));
    EXPECT_FALSE(makeFloatMatcher()->matches(factory.makeBool(true)));
}

TEST_F(TypeMatcherTest, SignedIntegerMatchersTruncateTowardZeroFirst)
{
    // 0.5 becomes 0, which is not positive, while 1.5 becomes 1 and passes.
    EXPECT_FALSE(makePosIntMatcher()->matches(flt(0.5)));
    EXPECT_TRUE(makePosIntMatcher()->matches(flt(1.5)));
    EXPECT_FALSE(makeNegIntMatcher()->matches(flt(-0.5)));
    EXPECT_TRUE(makeNegIntMatcher()->matches(num(-1)));
    // -0.5 becomes 0 and so counts as nonnegative; in the same way 0.9 passes as nonpositive.
    EXPECT_TRUE(makeNonNegIntMatcher()->matches(flt(-0.5)));
    EXPECT_TRUE(makeNonPosIntMatcher()->matches(flt(0.9)));
    EXPECT_FALSE(makeNonPosIntMatcher()->matches(num(1)));
    EXPECT_FALSE(makeNonNegIntMatcher()->matches(str("1")));
}

TEST_F(TypeMatcherTest, SignedFloatMatchersCompareTheExactValueAndNeverMatchNaN)
{
    // No truncation here: the same 0.5 that the positive integer matcher refuses is accepted.
    EXPECT_TRUE(makePosFloatMatcher()->matches(flt(0.5)));
    EXPECT_FALSE(makePosFloatMatcher()->matches(num(0)));
    EXPECT_TRUE(makeNegFloatMatcher()->matches(flt(-0.5)));
    EXPECT_TRUE(makeNonNegFloatMatcher()->matches(num(0)));
    // Negative zero compares equal to zero.
    EXPECT_TRUE(makeNonPosFloatMatcher()->matches(flt(-0.0)));

    // Comparisons such as < and >= are false for NaN, so each matcher has to ask for its condition
    // directly. Testing for the opposite and negating the answer would let NaN through.
    auto* nan = flt(std::nan(""));
    // The elements of a braced list are const, so a unique_ptr could not be moved out of it. Raw
    // pointers go in, and each is owned again at the start of its turn.
    for (auto* m : {makePosFloatMatcher().release(), makeNegFloatMatcher().release(),
                    makeNonNegFloatMatcher().release(), makeNonPosFloatMatcher().release()})
    {
        std::unique_ptr<TypeMatcher> owned(m);
        EXPECT_FALSE(owned->matches(nan));
    }
}

TEST_F(TypeMatcherTest, RangesIncludeBothEnds)
{
    auto midi = makeIntRangeMatcher(0, 127);
    EXPECT_TRUE(midi->matches(num(127)));
    // Truncated to 127 before the comparison, so it still lies inside the range.
    EXPECT_TRUE(midi->matches(flt(127.9)));
    EXPECT_TRUE(midi->matches(num(0)));
    EXPECT_FALSE(midi->matches(num(128)));
    EXPECT_FALSE(midi->matches(num(-1)));
    EXPECT_FALSE(midi->matches(str("5")));

    auto unit = makeFloatRangeMatcher(0.0, 1.0);
    EXPECT_TRUE(unit->matches(num(1)));
    EXPECT_TRUE(unit->matches(flt(0.0)));
    // Float ranges compare the value as it is, so the smallest excess is refused.
    EXPECT_FALSE(unit->matches(flt(1.0000001)));
    EXPECT_FALSE(unit->matches(flt(std::nan(""))));
}

TEST_F(TypeMatcherTest, KindMatchersWantTheExactTag)
{
    auto undefinedOnly = makeTypeMatcher(0);
    EXPECT_TRUE(undefinedOnly->matches(factory.makeUndefined()));
    // A null pointer counts as undefined.
    EXPECT_TRUE(undefinedOnly->matches(nullptr));
    EXPECT_FALSE(undefinedOnly->matches(factory.makeSignal()));
    // The integer 0 is a value of its own kind and not undefined.
    EXPECT_FALSE(undefinedOnly->matches(num(0)));

    auto arrays = makeTypeMatcher(6);
    EXPECT_TRUE(arrays->matches(array({})));
    EXPECT_TRUE(arrays->matches(array({str("a"), str("b")})));
    EXPECT_FALSE(arrays->matches(tuple({num(1)})));

    EXPECT_TRUE(makeTypeMatcher(3)->matches(str("x")));
    EXPECT_TRUE(makeTypeMatcher(4)->matches(factory.makeMap()));
    EXPECT_TRUE(makeTypeMatcher(5)->matches(tuple({})));
    EXPECT_FALSE(makeTypeMatcher(2)->matches(num(1)));
    // "any" also takes kinds that have no code of their own in makeTypeMatcher, such as this note
    // event.
    EXPECT_TRUE(makeAnyMatcher()->matches(factory.makeNoteOn(60, 100, 1, false)));
}

TEST_F(TypeMatcherTest, AnArrayOfValueBlindElementsIsJudgedByItsFirstElement)
{
    auto integers = makeArrayMatcher(true, makeIntegerMatcher());

    // With no first element to judge, the empty array passes.
    EXPECT_TRUE(integers->matches(array({})));
    EXPECT_TRUE(integers->matches(array({num(1), num(2), num(3)})));
    // Arrays are homogeneous by contract; this one is not, which shows that only
    // the first element was looked at.
    EXPECT_TRUE(integers->matches(array({num(1), str("a")})));
    // The same two kinds in the other order fail, because the string now comes first.
    EXPECT_FALSE(integers->matches(array({str("a"), num(1)})));
    EXPECT_FALSE(integers->matches(tuple({num(1)})));
}

TEST_F(TypeMatcherTest, AnArrayOfValueDependentElementsChecksEveryElement)
{
    auto positives = makeArrayMatcher(true, makePosIntMatcher());

    EXPECT_TRUE(positives->matches(array({num(1), num(2), num(3)})));
    // The offending 0 is last, so it is found only if the check goes on past the first element.
    EXPECT_FALSE(positives->matches(array({num(1), num(2), num(0)})));
}

TEST_F(TypeMatcherTest, ANonEmptyArrayMatcherRefusesTheEmptyArray)
{
    EXPECT_FALSE(makeArrayMatcher(false, nullptr)->matches(array({})));
    // Even an element matcher that accepts everything does not let the empty array in.
    EXPECT_FALSE(makeArrayMatcher(false, makeAnyMatcher())->matches(array({})));
    EXPECT_TRUE(makeArrayMatcher(false, nullptr)->matches(array({str("a")})));
}

TEST_F(TypeMatcherTest, TupleMatchersWantTheExactCountAndMatchingElements)
{
    auto pair = makeTupleMatcher(list(makeIntegerMatcher(), makeTypeMatcher(3)));

    EXPECT_TRUE(pair->matches(tuple({num(1), str("a")})));
    // Elements are matched by position, so the right kinds in the wrong order are refused.
    EXPECT_FALSE(pair->matches(tuple({str("a"), num(1)})));
    EXPECT_FALSE(pair->matches(tuple({num(1), str("a"), num(2)})));
    // An array is not a tuple, even with a fitting count.
    EXPECT_FALSE(pair->matches(array({num(1), num(2)})));

    auto empty = makeTupleMatcher({});
    EXPECT_TRUE(empty->matches(tuple({})));
    EXPECT_FALSE(empty->matches(tuple({num(1)})));

    // Here just the count matters; the elements may be of different kinds.
    auto triples = makeNTupleMatcher(3);
    EXPECT_TRUE(triples->matches(tuple({num(1), str("a"), factory.makeMap()})));
    EXPECT_FALSE(triples->matches(tuple({num(1), num(2)})));
    EXPECT_FALSE(triples->matches(array({num(1), num(2), num(3)})));
}

TEST_F(TypeMatcherTest, AnOrMatcherAsksTheSecondOnlyWhenTheFirstRefuses)
{
    auto either = makeOrMatcher(makeIntegerMatcher(), makeArrayMatcher(true, makeIntegerMatcher()));

    EXPECT_TRUE(either->matches(num(1)));
    EXPECT_TRUE(either->matches(array({num(1)})));
    // Refused by both halves: a string is neither a number nor an array.
    EXPECT_FALSE(either->matches(str("1")));
}

TEST_F(TypeMatcherTest, ClonesAreIndependentAndDescribeAndMatchTheSame)
{
    auto original = makeOrMatcher(makeTupleMatcher(list(makeIntRangeMatcher(0, 9), makeFloatMatcher())),
                                  makeArrayMatcher(false, nullptr));
    auto copy = original->clone();
    auto expected = describe(*original);
    // The original is destroyed before the copy is used, so a child still shared between them
    // would be gone by now. The expected text had to be taken beforehand.
    original.reset();

    EXPECT_EQ(describe(*copy), expected);
    EXPECT_TRUE(copy->matches(tuple({num(9), flt(0.1)})));
    // 9 is the inclusive upper end and 10 lies just beyond it, which shows that the bounds were
    // copied too.
    EXPECT_FALSE(copy->matches(tuple({num(10), flt(0.1)})));
    EXPECT_TRUE(copy->matches(array({num(1)})));
    EXPECT_FALSE(copy->matches(array({})));
}

TEST_F(TypeMatcherTest, CloningAnArrayMatcherWithoutElementGivesOneWithoutElement)
{
    // The missing element has to stay missing, so cloning must cope with a null child. The
    // original is a temporary and is gone after this line.
    auto copy = makeArrayMatcher(true, nullptr)->clone();

    EXPECT_EQ(describe(*copy), "array[]");
    EXPECT_FALSE(copy->dependsOnValue());
    EXPECT_TRUE(copy->matches(array({str("a")})));
}

namespace
{

/** The largest block the pool can hand out right now. */
int largestBlock(rt::MemoryPool& pool)
{
    // Bisects the size: low is known to fit and sizes above high are ruled out. This relies on
    // smaller blocks fitting wherever a larger one does.
    int low = 0, high = pool.getSize();

    while (low < high)
    {
        // Rounds up, so that with low 4 and high 5 it tries 5. Rounding down would try 4 again and
        // the loop would not end.
        auto mid = (low + high + 1) / 2;

        try
        {
            // Each probe is given back at once, so measuring leaves the pool as it was.
            pool.deallocate(pool.allocate(mid));
            low = mid;
        }
        catch (const rt::AllocError&)
        {
            high = mid - 1;
        }
    }

    return low;
}

} // namespace

TEST(TypeMatcherDescription, AFullPoolRaisesTheAllocationErrorAndKeepsNothing)
{
    rt::MemoryPool small{8192};
    // Measured and not taken to be 8192, because the pool may need part of its memory for itself.
    auto before = largestBlock(small);

    TypeMatcherList elements;
    // "nonnegative integer" has 19 characters, so 200 of them come to 3800. Joined with 199 commas
    // and "tuple()" the text has 4006, on top of the children's own texts.
    for (int i = 0; i < 200; ++i)
        elements.push_back(makeNonNegIntMatcher());

    auto wide = makeTupleMatcher(std::move(elements));
    // The exception leaves describe halfway through, so blocks already taken have to be released
    // on the way out. One left behind could split the free space and shrink the largest block.
    EXPECT_THROW(wide->describe(small), rt::AllocError);

    // Everything the failed description took, its children's texts included, went back.
    EXPECT_EQ(largestBlock(small), before);
}
