/*
 * Compiles type expressions and checks the resulting matchers in two ways: by the text they give
 * as their description, and by offering them objects created in a heap. The table tests go through
 * compile, which returns either a description or "error: " with the message, so both outcomes
 * compare as plain strings. The matching tests share a fixture that holds the pool, the heap and
 * the factory, and that turns an expression into a matcher.
 */
#include "values/types/TypeExpression.h"
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

#include <gtest/gtest.h>

#include <string>

using namespace vm;

namespace
{

// The description lives in the pool and must be given back to it. It is copied into a string
// first, because the pointer is dead after deallocate.
std::string describe(const TypeMatcher& matcher)
{
    rt::MemoryPool pool{64 * 1024};
    auto* text = matcher.describe(pool);
    std::string result(text);
    pool.deallocate(text);
    return result;
}

/** The description of the compiled expression, or the error text when it fails. */
std::string compile(const juce::String& text)
{
    juce::String error;
    auto matcher = parseTypeExpression(error, text);

    // The prefix keeps an error text from passing for a description.
    if (matcher == nullptr)
        return "error: " + error.toStdString();

    return describe(*matcher);
}

} // namespace

TEST(TypeExpression, EachFormCompilesToTheMatcherItNames)
{
    struct Case
    {
        const char* text;
        const char* description;
    };

    // Blank text means "any". "array" and "array[]" give the same matcher without an element type,
    // which describes itself differently from "array[any]". Blanks between words are optional, so
    // "integerorfloat" reads as three words, and descriptions come back in a normal form with no
    // blank after a comma.
    const Case cases[] = {
        {"", "any"},
        {"  \t\n ", "any"},
        {"any", "any"},
        {"undefined", "undefined"},
        {"signal", "signal"},
        {"boolean", "boolean"},
        {"auto-boolean", "boolean (coerced)"},
        {"integer", "integer"},
        {"nonnegative integer", "nonnegative integer"},
        {"nonpositive integer", "nonpositive integer"},
        {"negative integer", "negative integer"},
        {"positive integer", "positive integer"},
        {"float", "float"},
        {"nonnegative float", "nonnegative float"},
        {"nonpositive float", "nonpositive float"},
        {"negative float", "negative float"},
        {"positive float", "positive float"},
        {"number", "number"},
        {"string", "string"},
        {"map", "map"},
        {"tuple", "tuple"},
        {"array", "array[]"},
        {"array[]", "array[]"},
        {"array[any]", "array[any]"},
        {"nonempty array", "nonempty array[]"},
        {"nonempty array[]", "nonempty array[]"},
        {"nonempty array[string]", "nonempty array[string]"},
        {"tuple()", "tuple()"},
        {"tuple(integer, float)", "tuple(integer,float)"},
        {"integer or array[integer]", "integer or array[integer]"},
        {"integer or float or string", "integer or float or string"},
        {"array[tuple(integer, float) or string]", "array[tuple(integer,float) or string]"},
        {"tuple(array[tuple()], nonempty array[map or signal])",
         "tuple(array[tuple()],nonempty array[map or signal])"},
        {"integerorfloat", "integer or float"},
        {"positiveinteger", "positive integer"},
        {" \tarray [ integer ]\n", "array[integer]"},
    };

    for (auto& c : cases)
        EXPECT_EQ(compile(c.text), c.description) << "text: " << c.text;
}

TEST(TypeExpression, BadTextGivesTheScannerOrParserMessage)
{
    struct Case
    {
        const char* text;
        const char* error;
    };

    // A text that starts no known word is reported by its first character: "int" gives "i".
    // "integers" is first read as "integer", which leaves "s". Words the scanner knows but the
    // grammar cannot place give "Syntax error" instead, such as "nonnegative" without a number
    // type after it. A carriage return is not a blank here, unlike a tab or a newline.
    const Case cases[] = {
        {"(integer, float)", "Syntax error"},
        {"int", "unexpected symbol: i\n"},
        {"bool", "unexpected symbol: b\n"},
        {"integers", "unexpected symbol: s\n"},
        {"Integer", "unexpected symbol: I\n"},
        {"nonnegative", "Syntax error"},
        {"nonempty tuple", "Syntax error"},
        {"nonempty", "Syntax error"},
        {"positive number", "Syntax error"},
        {"integer or or float", "Syntax error"},
        // The parser stops at the second "or": the bad character after it is never scanned.
        {"integer or or @", "Syntax error"},
        {"integer\r", "unexpected symbol: \r\n"},
        {"integer integer", "Syntax error"},
        {"or", "Syntax error"},
        {"integer or", "Syntax error"},
        {"[integer]", "Syntax error"},
        {"array[integer", "Syntax error"},
        {"tuple(integer,)", "Syntax error"},
        {"tuple(,integer)", "Syntax error"},
        {"tuple integer", "Syntax error"},
        {"map[integer]", "Syntax error"},
        {"\"\"", "unexpected symbol: \"\"\n"},
        {"'", "unexpected symbol: '\n"},
        {"\"integer\"", "unexpected symbol: \"\n"},
        {"auto boolean", "unexpected symbol: a\n"},
        {"integer;", "unexpected symbol: ;\n"},
    };

    // One side has to be a std::string for + to join the texts, as c.error is a plain pointer.
    for (auto& c : cases)
        EXPECT_EQ(compile(c.text), std::string("error: ") + c.error) << "text: " << c.text;
}

// Success does not clear the text, so a caller has to judge by the returned pointer and not by
// whether the text is empty. A failure overwrites whatever was there.
TEST(TypeExpression, TheErrorTextIsLeftAloneOnSuccess)
{
    juce::String error = "earlier";
    EXPECT_NE(parseTypeExpression(error, "integer"), nullptr);
    EXPECT_EQ(error, "earlier");

    EXPECT_EQ(parseTypeExpression(error, "int"), nullptr);
    EXPECT_EQ(error, "unexpected symbol: i\n");
}

// Members are declared in order of dependence: the pool that the heap draws on is destroyed last.
class TypeExpressionMatching : public ::testing::Test
{
protected:
    rt::MemoryPool pool{1024 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};

    std::unique_ptr<TypeMatcher> matcher(const char* text)
    {
        juce::String error;
        auto m = parseTypeExpression(error, text);
        // EXPECT is used because the ASSERT macros can return only from functions without a
        // result.
        EXPECT_NE(m, nullptr) << error;
        return m;
    }

    // The size is fixed on creation, and the slots are then filled in the order given.
    const Object* tuple(std::initializer_list<const Object*> elements)
    {
        auto* t = factory.makeTuple((int)elements.size());
        int i = 0;
        for (auto* e : elements)
            t->set(i++, e);
        return t;
    }
};

TEST_F(TypeExpressionMatching, TupleFormsDifferInWhatTheyAccept)
{
    auto* empty = tuple({});
    auto* pair = tuple({factory.makeInt(1), factory.makeFloat(2.5)});
    auto* mixed = tuple({factory.makeInt(1), factory.makeString("a", 1)});

    auto anyTuple = matcher("tuple");
    EXPECT_TRUE(anyTuple->matches(empty));
    EXPECT_TRUE(anyTuple->matches(pair));
    EXPECT_TRUE(anyTuple->matches(mixed));

    // Empty parentheses demand zero elements, whereas the bare word accepts a tuple of whatever
    // length.
    auto onlyEmpty = matcher("tuple()");
    EXPECT_TRUE(onlyEmpty->matches(empty));
    EXPECT_FALSE(onlyEmpty->matches(pair));

    auto numbers = matcher("tuple(integer, float)");
    EXPECT_TRUE(numbers->matches(pair));
    // The kinds are swapped and it still matches, because "integer" and "float" each accept both
    // kinds of number.
    EXPECT_TRUE(numbers->matches(tuple({factory.makeFloat(0.5), factory.makeInt(3)})));
    EXPECT_FALSE(numbers->matches(mixed));
    EXPECT_FALSE(numbers->matches(empty));
}

TEST_F(TypeExpressionMatching, ArrayFormsWithoutElementTypeAcceptAnyContent)
{
    auto* strings = factory.makeArray(1);
    strings->set(0, factory.makeString("a", 1));
    auto* empty = factory.makeArray(0);

    EXPECT_TRUE(matcher("array")->matches(strings));
    EXPECT_TRUE(matcher("array[]")->matches(empty));
    EXPECT_FALSE(matcher("nonempty array")->matches(empty));
    EXPECT_FALSE(matcher("array[integer]")->matches(strings));
    // The first half refuses the string element, so the match comes from the second.
    EXPECT_TRUE(matcher("array[integer] or array[string]")->matches(strings));
}

TEST_F(TypeExpressionMatching, SignedWordsAndOrCombineIntoOneMatcher)
{
    auto m = matcher("negative integer or positive float");

    EXPECT_TRUE(m->matches(factory.makeInt(-3)));
    EXPECT_TRUE(m->matches(factory.makeFloat(0.25)));
    // Zero is neither negative nor positive, so both halves refuse it.
    EXPECT_FALSE(m->matches(factory.makeInt(0)));
    // Sign words look at the number itself and not just at its type, and the combined matcher has
    // to report that.
    EXPECT_TRUE(m->dependsOnValue());
}
