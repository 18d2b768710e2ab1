/*
 * Tests the tables that map a module type number to its operation, inlet names and inlet types, by
 * calling the table functions directly, with no operator or wiring around them. A fixture supplies
 * the heap that values are made on and a raiser that records messages, so a failing operation
 * shows up as a null result plus one recorded text. The first tests check the shape of the tables,
 * the later ones the numbers that the operations compute.
 */
#include "patch/generic/GenericOpDescriptors.h"
#include "foundation/memory/ErrorRaiser.h"
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <string>

using namespace module;

namespace
{

struct RecordingRaiser : console::ErrorRaiser
{
    // Only records the message and returns, so an operation that fails has to leave by itself with
    // a null result. The integer is not kept.
    void raiseError(const char* message, int) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

struct GenericOpDescriptorsTest : ::testing::Test
{
    const vm::Object* i(std::int64_t v) { return factory.makeInt(v); }
    const vm::Object* f(double v) { return factory.makeFloat(v); }

    const vm::Object* array(std::initializer_list<std::int64_t> values)
    {
        auto* a = factory.makeArray(static_cast<int>(values.size()));
        int n = 0;
        for (auto v : values)
            a->set(n++, factory.makeInt(v));
        return a;
    }

    // Runs the table function itself. The lookup returns null for a type of another class, so the
    // type must be a binary one.
    const vm::Object* binary(int type, const vm::Object* a, const vm::Object* b)
    {
        return findBinaryDescriptor(type)->operation(a, b, factory, raiser);
    }

    // As with binary(), the type must belong to the class looked up, here unary.
    const vm::Object* unary(int type, const vm::Object* x)
    {
        return findUnaryDescriptor(type)->operation(x, factory, raiser);
    }

    // The order of these members matters: the heap is built on the pool and the factory on the
    // heap, and they are destroyed in reverse.
    rt::MemoryPool pool{1 << 20};
    vm::Heap heap{pool};
    vm::ObjectFactory factory{heap};
    RecordingRaiser raiser;
};

// Checks the value's type as well as reading it: a float result fails here even when its number is
// right. The 0 returned after a failure lets the test go on instead of reading through null.
std::int64_t intOf(const vm::Object* v)
{
    auto* number = vm::objectCast<vm::IntObj>(v);
    EXPECT_NE(number, nullptr);
    return number != nullptr ? number->getValue() : 0;
}

// The counterpart for floats, so an integer result fails where a float is due.
double floatOf(const vm::Object* v)
{
    auto* number = vm::objectCast<vm::FloatObj>(v);
    EXPECT_NE(number, nullptr);
    return number != nullptr ? number->getValue() : 0.0;
}

} // namespace

TEST_F(GenericOpDescriptorsTest, TheBindingTableHas95DescriptorsPlusArrayProcessorsAndComparisons)
{
    // A class that no type belongs to reads as 0, since the map creates missing counts. The first
    // five classes add up to the 95 descriptors: 32 + 24 + 35 + 3 + 1.
    std::map<GenericClass, int> counts;
    for (int type = 0; type <= 317; ++type)
        ++counts[getGenericClass(type)];

    EXPECT_EQ(counts[GenericClass::nullary], 32);
    EXPECT_EQ(counts[GenericClass::unary], 24);
    EXPECT_EQ(counts[GenericClass::binary], 35);
    EXPECT_EQ(counts[GenericClass::ternary], 3);
    EXPECT_EQ(counts[GenericClass::quaternary], 1);
    EXPECT_EQ(counts[GenericClass::arrayProcessor], 7);
    EXPECT_EQ(counts[GenericClass::comparison], 2);
    EXPECT_EQ(findComparisonFlag(145), 1);
    EXPECT_EQ(findComparisonFlag(146), 0);
    EXPECT_EQ(getGenericClass(14), GenericClass::none);
}

TEST_F(GenericOpDescriptorsTest, NoTwoTypesShareAnOperation)
{
    // The operations have different signatures per class, so they are compared as plain addresses.
    // Two types bound to one function by mistake would make the set smaller than the count of
    // descriptors.
    std::set<const void*> operations;
    int descriptors = 0;
    for (int type = 0; type <= 317; ++type)
    {
        const void* op = nullptr;
        if (auto* d = findNullaryDescriptor(type))
            op = reinterpret_cast<const void*>(d->operation);
        else if (auto* d = findUnaryDescriptor(type))
            op = reinterpret_cast<const void*>(d->operation);
        else if (auto* d = findBinaryDescriptor(type))
            op = reinterpret_cast<const void*>(d->operation);
        else if (auto* d = findTernaryDescriptor(type))
            op = reinterpret_cast<const void*>(d->operation);
        else if (auto* d = findQuaternaryDescriptor(type))
            op = reinterpret_cast<const void*>(d->operation);
        // Array processors, comparisons and types without a generic operation have no descriptor
        // in these five tables and are not counted.
        if (op == nullptr)
            continue;
        ++descriptors;
        operations.insert(op);
    }
    EXPECT_EQ(descriptors, 95);
    EXPECT_EQ(operations.size(), 95u);
}

TEST_F(GenericOpDescriptorsTest, TheTickConstants266To285ReadTheNoteLengthTableInOrder)
{
    // The first eight values are 8 down to 1 times 3840; the rest are 3840 divided by 2, 3, 4, 6,
    // 8 and so on up to 96. Type 266 is index 0, so type 276 is index 10, which holds 960.
    const int expected[] = {30720, 26880, 23040, 19200, 15360, 11520, 7680, 3840, 1920, 1280,
                            960,   640,   480,   320,   240,   160,   120,  80,   60,   40};
    for (int type = 266; type <= 285; ++type)
    {
        SCOPED_TRACE(type);
        auto* descriptor = findNullaryDescriptor(type);
        ASSERT_NE(descriptor, nullptr);
        EXPECT_EQ(intOf(descriptor->operation(factory)), expected[type - 266]);
        EXPECT_EQ(descriptor->outletName(), "");
    }
    EXPECT_EQ(intOf(findNullaryDescriptor(276)->operation(factory)), 960);
    EXPECT_EQ(intOf(findNullaryDescriptor(273)->operation(factory)), 3840);
}

TEST_F(GenericOpDescriptorsTest, TheMathematicalConstantsAreExactDoubles)
{
    // Compared with plain equality, not a tolerance, so a constant that is off in its last bit
    // fails.
    EXPECT_EQ(floatOf(findNullaryDescriptor(106)->operation(factory)), 3.141592653589793);
    EXPECT_EQ(floatOf(findNullaryDescriptor(143)->operation(factory)), 2.718281828459045);
    EXPECT_EQ(floatOf(findNullaryDescriptor(144)->operation(factory)), 1.618033988749895);
    EXPECT_EQ(intOf(findNullaryDescriptor(45)->operation(factory)), -1);
    EXPECT_EQ(findNullaryDescriptor(213)->operation(factory)->getTag(), vm::tagUndefined);
    EXPECT_EQ(findNullaryDescriptor(241)->operation(factory)->getTag(), vm::tagMap);
}

TEST_F(GenericOpDescriptorsTest, InletNamesFollowTheDescriptorGroups)
{
    struct Case
    {
        int type;
        std::vector<std::string> names;
    };
    // The names also fix the operand order, which differs between neighbours: type 33 takes x
    // after its two bounds, while type 34 takes x first.
    const Case cases[] = {{21, {"a", "b"}},
                          {148, {"x", "y"}},
                          {191, {"x", "amount"}},
                          {194, {"x", "nth"}},
                          {33, {"minimum", "maximum", "x"}},
                          {34, {"x", "a", "b"}},
                          {193, {"x", "nth", "val"}},
                          {159, {"minimum", "maximum", "interval", "x"}},
                          {111, {"x"}}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        std::vector<std::string> names;
        // Each type is found in one table only, so the first lookup that succeeds decides how many
        // names there are to collect.
        if (auto* d = findUnaryDescriptor(c.type))
            names = {d->inletName().toStdString()};
        else if (auto* d = findBinaryDescriptor(c.type))
            names = {d->inletNames[0]().toStdString(), d->inletNames[1]().toStdString()};
        else if (auto* d = findTernaryDescriptor(c.type))
            for (auto* name : d->inletNames)
                names.push_back(name().toStdString());
        else if (auto* d = findQuaternaryDescriptor(c.type))
            for (auto* name : d->inletNames)
                names.push_back(name().toStdString());
        EXPECT_EQ(names, c.names);
    }
}

TEST_F(GenericOpDescriptorsTest, NumericInletsRefuseTheEmptyArrayWhileTruthyAndAnyInletsTakeEverything)
{
    const auto* empty = factory.makeArray(0);
    const auto* numbers = array({1, 2});
    const auto* text = factory.makeString("x", 1);

    // An array with numbers in it passes and an empty one does not, so these operations are not
    // handed an array without elements.
    for (int type : {21, 107})
    {
        SCOPED_TRACE(type);
        auto matcher = findBinaryDescriptor(type)->inletTypes[0]();
        EXPECT_FALSE(matcher->matches(empty));
        EXPECT_TRUE(matcher->matches(numbers));
        EXPECT_TRUE(matcher->matches(i(3)));
    }
    EXPECT_FALSE(findTernaryDescriptor(34)->inletTypes[0]()->matches(empty));

    // The coerced-boolean element reads every value, the empty array included.
    auto truthy = findBinaryDescriptor(115)->inletTypes[0]();
    EXPECT_TRUE(truthy->matches(empty));
    EXPECT_TRUE(truthy->matches(text));
    EXPECT_FALSE(findBinaryDescriptor(21)->inletTypes[0]()->matches(text));
    EXPECT_TRUE(findTernaryDescriptor(34)->inletTypes[0]()->matches(i(1)));

    // This inlet takes whatever it is given, shown with an empty array, a text, a map and a note.
    auto any = findBinaryDescriptor(123)->inletTypes[0]();
    const vm::Object* values[] = {empty, text, factory.makeMap(), factory.makeNoteOn(60, 1, 1, false)};
    for (auto* value : values)
        EXPECT_TRUE(any->matches(value));

    char* description = findBinaryDescriptor(21)->inletTypes[0]()->describe(pool);
    EXPECT_STREQ(description, "nonempty array[number] or number");
    // The description is allocated from the pool and outlives the temporary matcher that made it,
    // so the caller has to give it back.
    pool.deallocate(description);
}

TEST_F(GenericOpDescriptorsTest, IntegerArithmeticFollowsItsRoundingRules)
{
    struct Case
    {
        int type;
        std::int64_t a, b, expected;
    };
    // Type 107 rounds down, so -7 by 2 is -4. The remainder of 28 keeps the sign of the first
    // operand (-1), that of 222 the sign of the second (1). Type 48 gives 3840 * a / b, so 3 and 4
    // make 2880. Shift counts wrap at 64, so 5 shifted by 64 stays 5. Type 192 keeps the sign (-8
    // becomes -4), while 211 shifts zeros in, leaving 15 of -1 after 60 places.
    const Case cases[] = {{21, 2, 3, 5},
                          {107, -7, 2, -4},
                          {28, -7, 2, -1},
                          {222, -7, 2, 1},
                          {222, 7, -2, -1},
                          {48, 1, 4, 960},
                          {48, 3, 4, 2880},
                          {223, 0, 0, -1},
                          {223, 1, 2, -4},
                          {195, -2, 1, -3},
                          {191, 5, 64, 5},
                          {192, -8, 1, -4},
                          {211, -1, 60, 15},
                          {26, 4, -3, -3},
                          {27, 4, -3, 4},
                          {24, 6, 7, 42},
                          {196, 1, 1, std::numeric_limits<std::int64_t>::min()}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(intOf(binary(c.type, i(c.a), i(c.b))), c.expected);
    }
    EXPECT_TRUE(raiser.messages.empty());
}

TEST_F(GenericOpDescriptorsTest, FloatArithmeticAndFunctionsGiveFloats)
{
    // One float operand is enough to make the result a float.
    EXPECT_EQ(floatOf(binary(21, i(2), f(3.0))), 5.0);
    // Type 25 divides as floats even for two integers, so a zero divisor gives infinity and no
    // message. Type 107 does so only once a float is involved.
    EXPECT_TRUE(std::isinf(floatOf(binary(25, i(1), i(0)))));
    EXPECT_TRUE(std::isinf(floatOf(binary(107, f(7.0), i(0)))));
    // With a float the remainder of 28 is never negative for a positive divisor: -7.5 + 4 * 2 =
    // 0.5, unlike the integer case, where -7 and 2 give -1.
    EXPECT_EQ(floatOf(binary(28, f(-7.5), i(2))), 0.5);
    EXPECT_DOUBLE_EQ(floatOf(binary(148, i(1), i(0))), 3.141592653589793 / 2);
    EXPECT_EQ(floatOf(unary(20, f(-2.5))), -0.5);
    // Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3.
    EXPECT_EQ(intOf(unary(98, f(2.5))), 3);
    EXPECT_EQ(intOf(unary(98, f(-2.5))), -3);
    EXPECT_EQ(intOf(unary(98, i(7))), 7);
    EXPECT_EQ(intOf(unary(101, f(-1.5))), -2);
    // The smallest 64-bit integer has no positive counterpart, so its absolute value wraps back to
    // itself.
    EXPECT_EQ(intOf(unary(31, i(std::numeric_limits<std::int64_t>::min()))),
              std::numeric_limits<std::int64_t>::min());
    EXPECT_TRUE(raiser.messages.empty());
}

TEST_F(GenericOpDescriptorsTest, FailingOperationsRaiseTheirMessageAndReturnNothing)
{
    struct Case
    {
        const char* what;
        const vm::Object* result;
        const char* message;
    };
    // The operations run while this array is being initialised, and a braced list is evaluated
    // from left to right. Message n therefore belongs to case n, and a new case must raise exactly
    // one message to keep the two in step.
    const Case cases[] = {
        {"floor division by 0", binary(107, i(7), i(0)), "division by zero"},
        {"remainder by 0", binary(28, i(7), i(0)), "division by zero"},
        {"beat ticks over 0", binary(48, i(1), i(0)), "division by zero"},
        {"reciprocal of 0", unary(128, i(0)), "division by zero"},
        {"ln of 0", unary(39, i(0)), "value is not in the function's domain"},
        {"log base 1", binary(36, i(8), i(1)), "value is not in the function's domain"},
        {"acos of 2", unary(108, i(2)), "value is not in the function's domain"},
        {"clamp 5..5", findTernaryDescriptor(33)->operation(i(5), i(5), i(3), factory, raiser),
         "Lower value must be below the upper value."},
        {"quantize by -1",
         findQuaternaryDescriptor(159)->operation(i(0), i(10), i(-1), i(3), factory, raiser),
         "increment must be >= 0."},
    };

    // Has to stop the test on a mismatch, since the loop indexes the messages by case number.
    ASSERT_EQ(raiser.messages.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); ++n)
    {
        SCOPED_TRACE(cases[n].what);
        EXPECT_EQ(cases[n].result, nullptr);
        EXPECT_EQ(raiser.messages[n], cases[n].message);
    }
}

TEST_F(GenericOpDescriptorsTest, RangesClampCrossfadeAndQuantize)
{
    auto* clamp = findTernaryDescriptor(33);
    EXPECT_EQ(intOf(clamp->operation(i(0), i(10), i(12), factory, raiser)), 10);
    EXPECT_EQ(intOf(clamp->operation(i(0), i(10), i(-3), factory, raiser)), 0);
    // A single float bound turns the result into a float, although the value itself is the integer
    // 4.
    EXPECT_EQ(floatOf(clamp->operation(i(0), f(10.0), i(4), factory, raiser)), 4.0);

    auto* crossfade = findTernaryDescriptor(34);
    // Halfway from 0 to 9 is 4.5. With two integer ends the result is cut to 4; with a float end,
    // as below, it stays 4.5.
    EXPECT_EQ(intOf(crossfade->operation(f(0.5), i(0), i(9), factory, raiser)), 4);
    EXPECT_EQ(floatOf(crossfade->operation(f(0.5), i(0), f(9.0), factory, raiser)), 4.5);

    auto* quantize = findQuaternaryDescriptor(159);
    // With steps of 3, 4.4 is nearer to 3 and 4.6 nearer to 6. For 9.6 the upper bound 10 wins
    // over the step 9, although 10 is not on the grid. A step of 0 turns snapping off, and the
    // integer bounds still cut 4.6 to 4.
    EXPECT_EQ(intOf(quantize->operation(i(0), i(10), i(3), f(4.4), factory, raiser)), 3);
    EXPECT_EQ(intOf(quantize->operation(i(0), i(10), i(3), f(4.6), factory, raiser)), 6);
    EXPECT_EQ(intOf(quantize->operation(i(0), i(10), i(3), f(9.6), factory, raiser)), 10);
    EXPECT_EQ(intOf(quantize->operation(i(0), i(10), i(0), f(4.6), factory, raiser)), 4);
    EXPECT_TRUE(raiser.messages.empty());
}

TEST_F(GenericOpDescriptorsTest, ArrayProcessorsShareElementsAndRefuseEmptyHeads)
{
    std::mt19937 random(1);
    const auto& source = *vm::objectCast<vm::ArrayObj>(array({0, 3, 0, 5}));

    // Gives the positions of the elements that are not zero, here 1 and 3, and not the elements.
    auto* which = vm::objectCast<vm::ArrayObj>(findArrayFunction(314)(source, factory, raiser, random));
    ASSERT_NE(which, nullptr);
    ASSERT_EQ(which->getCount(), 2);
    EXPECT_EQ(intOf(which->get(0)), 1);
    EXPECT_EQ(intOf(which->get(1)), 3);

    // Compares addresses: the last element is handed out as it is, not copied.
    EXPECT_EQ(findArrayFunction(289)(source, factory, raiser, random), source.get(3));

    auto* shuffled = vm::objectCast<vm::ArrayObj>(findArrayFunction(173)(source, factory, raiser, random));
    ASSERT_NE(shuffled, nullptr);
    // A multiset ignores order but counts duplicates, so the check holds for any draw and still
    // notices a lost or doubled 0.
    std::multiset<std::int64_t> values;
    for (int n = 0; n < shuffled->getCount(); ++n)
        values.insert(intOf(shuffled->get(n)));
    EXPECT_EQ(values, (std::multiset<std::int64_t>{0, 0, 3, 5}));

    const auto& empty = *vm::objectCast<vm::ArrayObj>(factory.makeArray(0));
    // Taking the head of an empty array fails with a message, while type 172 below simply returns
    // another empty array.
    EXPECT_EQ(findArrayFunction(258)(empty, factory, raiser, random), nullptr);
    EXPECT_EQ(raiser.messages, std::vector<std::string>{"cannot perform operation on an empty array"});
    EXPECT_EQ(
        vm::objectCast<vm::ArrayObj>(findArrayFunction(172)(empty, factory, raiser, random))->getCount(), 0);
}
