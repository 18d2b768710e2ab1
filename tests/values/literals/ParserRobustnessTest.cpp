/*
 * Feeds broken, oversized, deeply nested and random texts to the literal parser and the
 * type-expression parser and expects an answer to come back. The two outcome helpers fold success
 * and failure into one string, so a table row holds just a text and what should come of it. The
 * tables pin exact messages, while the random test checks the form of a message and goes on to
 * build values from literals that parse and pass their type check. That order matters: parse,
 * check with the placeholder values, then instantiate with the same ones.
 */
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/types/TypeExpression.h"
#include "values/literals/ValueLiteral.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace vm;

namespace
{

// n must not be negative, because the cast to size_t would turn it into a huge reservation; zero
// gives an empty string.
std::string repeat(const std::string& s, int n)
{
    std::string result;
    result.reserve(s.size() * (size_t)n);
    for (int i = 0; i < n; ++i)
        result += s;
    return result;
}

// Depth 2 with "[", "1" and "]" gives "[[1]]"; depth 0 leaves the inner text alone.
std::string nested(const char* open, const char* inner, const char* close, int depth)
{
    return repeat(open, depth) + inner + repeat(close, depth);
}

/** "parsed" or the error text. */
std::string literalOutcome(const std::string& text)
{
    ParseResult result;
    // fromUTF8 decodes the bytes c3 a9 as one character, so an error text can quote the whole
    // character back.
    return parseValue(result, juce::String::fromUTF8(text.data(), (int)text.size()))
               ? "parsed"
               : result.getError().toStdString();
}

std::string typeOutcome(const std::string& text)
{
    juce::String error;
    // Success is judged by the pointer, and the error text is read just for a null matcher.
    auto matcher = parseTypeExpression(error, juce::String::fromUTF8(text.data(), (int)text.size()));
    return matcher != nullptr ? "parsed" : error.toStdString();
}

} // namespace

TEST(ParserRobustness, MalformedLiteralsGiveAnErrorNotACrash)
{
    const std::string longString = "'" + repeat("abcdefghij", 100000);
    const std::string longFloat = repeat("1", 400) + ".5";
    // This is 17 hex digits with a leading 1, one digit more than 64 bits can hold.
    const std::string longHex = "0x1" + repeat("0", 16);

    struct Case
    {
        std::string text;
        std::string outcome;
    };

    // Messages quote at most 40 characters of the bad text and then "...": longString shows its
    // quote and 39 letters, while longHex fits with its 19. Nesting is bounded, since 40 brackets
    // parse and 200 do not, but a flat list of 100001 elements is accepted.
    const Case cases[] = {
        {"", "parsed"},
        {"[", "syntax error"},
        {"]", "syntax error"},
        {"[[1]", "syntax error"},
        {"[1]]", "syntax error"},
        {"{1: 2", "syntax error"},
        {"(1, (2, 3)", "syntax error"},
        {"'", "unexpected symbol: '\n"},
        {"\"", "unexpected symbol: \"\n"},
        {"'a\\", "unexpected symbol: 'a\\\n"},
        {"'it''s'", "syntax error"},
        {longString, "unexpected symbol: 'abcdefghijabcdefghijabcdefghijabcdefghi...\n"},
        {nested("[", "1", "]", 40), "parsed"},
        {nested("[", "1", "]", 200), "syntax error"},
        {nested("(", "1", ")", 100000), "syntax error"},
        {nested("{1: ", "1", "}", 1000), "syntax error"},
        {repeat("[", 1000000), "syntax error"},
        {"[" + repeat("1, ", 100000) + "1]", "parsed"},
        {"{" + repeat("'k': 1, ", 20000) + "'k': 2}", "parsed"},
        {repeat(" ", 100000) + "7" + repeat("\n", 100000), "parsed"},
        {"\x01", "unexpected symbol: \x01\n"},
        {"\x7f", "unexpected symbol: \x7f\n"},
        {"\xc3\xa9", "unexpected symbol: \xc3\xa9\n"},
        {"[1, \xe2\x82\xac]", "unexpected symbol: \xe2\x82\xac\n"},
        {"#", "unexpected symbol: #\n"},
        {"99999999999999999999", "parsed"},
        {"$99999999999999", "parsed"},
        {longHex, "unexpected symbol: " + longHex + "\n"},
        {longFloat, "unexpected symbol: " + repeat("1", 40) + "...\n"},
    };

    // Some texts run to a million characters, so a failure prints just their first 60.
    for (auto& c : cases)
        EXPECT_EQ(literalOutcome(c.text), c.outcome) << "text: " << c.text.substr(0, 60);
}

TEST(ParserRobustness, MalformedTypeExpressionsGiveAnErrorNotACrash)
{
    struct Case
    {
        std::string text;
        std::string outcome;
    };

    // A chain of "or" is bounded as nesting is: 50 parse and 100000 do not. A tuple's element list
    // is not held to that bound, as 10001 elements parse.
    const Case cases[] = {
        {"", "parsed"},
        {"array[", "Syntax error"},
        {"array]", "Syntax error"},
        {"array[[integer]]", "Syntax error"},
        {"tuple(integer", "Syntax error"},
        {"tuple(integer))", "Syntax error"},
        {"tuple(integer,)", "Syntax error"},
        {"\"", "unexpected symbol: \"\n"},
        {"''", "unexpected symbol: ''\n"},
        {"\x01", "unexpected symbol: \x01\n"},
        {"\xc3\xa9", "unexpected symbol: \xc3\xa9\n"},
        {"array[\xe2\x82\xac]", "unexpected symbol: \xe2\x82\xac\n"},
        {nested("array[", "any", "]", 20), "parsed"},
        {nested("array[", "any", "]", 100), "Syntax error"},
        {nested("tuple(", "any", ")", 100000), "Syntax error"},
        {repeat("tuple(", 1000000), "Syntax error"},
        {"any" + repeat(" or any", 50), "parsed"},
        {"any" + repeat(" or any", 100000), "Syntax error"},
        {"tuple(any" + repeat(", any", 10000) + ")", "parsed"},
        {repeat("x", 1000000), "unexpected symbol: x\n"},
        {repeat(" ", 1000000), "parsed"},
    };

    for (auto& c : cases)
        EXPECT_EQ(typeOutcome(c.text), c.outcome) << "text: " << c.text.substr(0, 60);
}

// Random texts made of the pieces both grammars are built from (and a few that
// break them): whatever comes out, each parser answers, and a literal that
// parses and passes its check can be built.
TEST(ParserRobustness, RandomTextsAlwaysGetAnAnswer)
{
    // Declared in order of dependence, so that the factory goes first on destruction and the pool
    // last.
    rt::MemoryPool pool{4 * 1024 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};

    // $0 stands for an integer and other indexes for a fresh map, so the two placeholder pieces
    // bring different types into the check. get is const yet can still create objects, because it
    // works through the reference member.
    struct Placeholders final : public PlaceholderValues
    {
        explicit Placeholders(ObjectFactory& f) : factory(f) {}
        const Object* get(int index) const override
        {
            return index == 0 ? static_cast<const Object*>(factory.makeInt(7)) : factory.makeMap();
        }
        ObjectFactory& factory;
    } placeholders(factory);

    // The lone "'" opens a string that swallows the pieces after it up to the next quote, so one
    // piece can change how the rest is read.
    const std::vector<std::string> literalPieces = {
        "[",          "]",  "(",  ")",    "{",         "}", ",", ":", "1",  "-2.5", "0x1F",   "'s'",
        "\"t\\x41\"", "$0", "$1", "true", "undefined", " ", "@", "'", "1.", "$",    "signal", "\n"};
    const std::vector<std::string> typeWords = {"any",      "integer", "float", "array", "tuple", "nonempty",
                                                "positive", "or",      "[",     "]",     "(",     ")",
                                                ",",        " ",       "map",   "@"};

    // The fixed seed makes a failure repeatable. Taking the raw output with % avoids the standard
    // distributions, whose results may differ between libraries.
    std::mt19937 random(20261216);
    int built = 0;

    for (int round = 0; round < 20000; ++round)
    {
        // Between 0 and 15 pieces; a length of 0 also tries the empty text in both parsers.
        auto length = random() % 16;
        std::string literal, type;

        for (size_t i = 0; i < length; ++i)
        {
            literal += literalPieces[random() % literalPieces.size()];
            type += typeWords[random() % typeWords.size()];
        }

        ParseResult result;

        if (parseValue(result, literal))
        {
            // Blank text parses without a root, hence the null test before the type check.
            if (auto root = result.releaseRoot(); root != nullptr && root->typeErrorWith(&placeholders) == 0)
            {
                root->instantiate(factory, &placeholders);
                ++built;
            }
        }
        else
        {
            auto error = result.getError();
            EXPECT_TRUE(error == "syntax error" || error.startsWith("unexpected symbol: ")) << literal;
        }

        // The two parsers spell their message differently: "syntax error" for literals, "Syntax
        // error" for types.
        juce::String error;

        if (parseTypeExpression(error, type) == nullptr)
        {
            EXPECT_TRUE(error == "Syntax error" || error.startsWith("unexpected symbol: ")) << type;
        }

        // Nothing built in a round is used after it, so collecting here lets 20000 rounds share
        // one pool of 4 MB.
        heap.collect();
    }

    EXPECT_GT(built, 500); // the walk reached the building of values, not just the errors
}
