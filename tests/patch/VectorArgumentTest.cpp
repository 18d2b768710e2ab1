/*
 * Checks the view that lets an array and a single value be read alike, as a sequence with a size
 * and elements. Operands are written as text, made into values by the engine's factory and wrapped
 * in a VectorArgument, alone or in pairs.
 */
#include "patch/pins/VectorArgument.h"
#include "support/OperatorEngine.h"
#include "support/ValueText.h"

#include <gtest/gtest.h>

#include <array>

using module::VectorArgument;

namespace
{

struct VectorArgumentTest : ::testing::Test
{
    const vm::Object* value(const char* text) { return testsupport::literal(engine.factory, text); }

    testsupport::OperatorEngine engine;
};

} // namespace

TEST_F(VectorArgumentTest, AnArrayRepeatsFromItsStartAndEveryOtherValueIsOneElement)
{
    struct Case
    {
        const char* operand;
        int size;
        int index;
        std::string element;
    };
    // An index past the end wraps by remainder: 7 in three elements gives element 1, which is 20,
    // and 4 in two gives element 0. Only square brackets spread out; values in round or curly
    // brackets stay one element.
    const Case cases[] = {
        {"[10, 20, 30]", 3, 7, "20"},   {"[10, 20]", 2, 4, "10"},   {"5", 1, 9, "5"},
        {"'text'", 1, 3, "'text'"},     {"(1, 2)", 1, 1, "(1, 2)"}, {"{1: 2}", 1, 0, "{1: 2}"},
        {"[[1, 2], [3]]", 2, 1, "[3]"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE(c.operand);
        const VectorArgument view(value(c.operand));
        EXPECT_EQ(view.size(), c.size);
        EXPECT_EQ(testsupport::show(view.elementAt(c.index)), c.element);
    }
}

TEST_F(VectorArgumentTest, AnEmptyArrayHasSizeZeroAndNeverDivides)
{
    const VectorArgument view(value("[]"));
    EXPECT_TRUE(view.isArray());
    EXPECT_EQ(view.size(), 0);
    // A remainder by size 0 is undefined, so the empty array needs its own answer, null.
    EXPECT_EQ(view.elementAt(5), nullptr);
    static_assert(sizeof(VectorArgument) <= 2 * sizeof(void*), "a pointer and a tag");
}

TEST_F(VectorArgumentTest, ThePairedLengthIsTheLargestSizeOrZeroWithAnEmptyArray)
{
    struct Case
    {
        const char *a, *b;
        int length;
    };
    // A length of -1 says that neither operand is an array, which keeps it apart from 0, the
    // result as soon as either one is empty.
    const Case cases[] = {{"1", "2", -1},   {"[1]", "2", 1}, {"[1, 2]", "[1, 2, 3, 4, 5]", 5},
                          {"[]", "[1]", 0}, {"3", "[]", 0},  {"(1, 2, 3)", "[1, 2]", 2}};

    for (auto& c : cases)
    {
        SCOPED_TRACE(std::string(c.a) + " " + c.b);
        const std::array<VectorArgument, 2> views{VectorArgument(value(c.a)), VectorArgument(value(c.b))};
        EXPECT_EQ(module::pairedLength(views), c.length);
    }
}
