/*
 * Pins down the literal parser from the text to the node tree, and then the questions asked of
 * that tree: its type errors and its placeholders. The helpers parse a text, step from the root
 * through its expression node to the typed value, and hand back a plain value to compare. Value
 * nodes belong to the root, so a test has to keep the root alive while it looks at them. The later
 * tests cover the state around a parse: ownership of the root, a result used again and the locale
 * of the calling thread.
 */
#include "values/literals/ValueLiteral.h"
#include "values/literals/LiteralNodes.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale.h>
#include <string>

using namespace vm;

namespace
{

/** The value node of a successful parse (null for an empty text); fails the test otherwise. */
std::unique_ptr<ValueNode> parse(const juce::String& text)
{
    ParseResult result;
    EXPECT_TRUE(parseValue(result, text)) << text << ": " << result.getError();
    EXPECT_TRUE(result.getError().isEmpty());
    // Ownership leaves the local result here, so the tree outlives it.
    return result.releaseRoot();
}

// Borrows from the root and gives null for a null root or one that is not an expression. A caller
// therefore needs a single null check after its own dynamic_cast, which passes null through.
const VNTypedNode* valueOf(const ValueNode* root)
{
    auto* expression = dynamic_cast<const VNExpression*>(root);
    return expression != nullptr ? expression->getValue() : nullptr;
}

/** The error text of a failing parse, or "parsed" when it succeeds. */
std::string errorOf(const juce::String& text)
{
    ParseResult result;

    if (parseValue(result, text))
        return "parsed";

    // A failed parse must leave no partial tree behind.
    EXPECT_EQ(result.getRoot(), nullptr);
    return result.getError().toStdString();
}

// A node of another kind records a failure and yields 0, so the calling test runs on. The root
// stays in a local because the node is borrowed from it.
std::int64_t integerOf(const juce::String& text)
{
    auto root = parse(text);
    auto* node = dynamic_cast<const VNInteger*>(valueOf(root.get()));
    EXPECT_NE(node, nullptr) << text;
    return node != nullptr ? node->getValue() : 0;
}

// The bytes are copied into the returned string before the root, and the node with it, is
// destroyed.
std::string stringOf(const juce::String& text)
{
    auto root = parse(text);
    auto* node = dynamic_cast<const VNString*>(valueOf(root.get()));
    EXPECT_NE(node, nullptr) << text;
    return node != nullptr ? node->getBytes() : std::string();
}

// Blank text has no root to ask and gives -1, which keeps it apart from 0 for no error and from
// the error codes 1 and 2.
int typeErrorOf(const juce::String& text)
{
    auto root = parse(text);
    return root != nullptr ? root->typeError() : -1;
}

// Answers with the same object whatever the index. It does not own the object, which must outlive
// it.
class FixedPlaceholders final : public PlaceholderValues
{
public:
    explicit FixedPlaceholders(const Object* v) : value(v) {}
    const Object* get(int) const override { return value; }

private:
    const Object* value;
};

} // namespace

TEST(ValueLiteral, EmptyOrBlankTextParsesToNoRoot)
{
    // Blank text counts as success, so a true return does not promise a root.
    for (auto* text : {"", " ", " \t\r\n  "})
    {
        ParseResult result;
        EXPECT_TRUE(parseValue(result, text));
        EXPECT_EQ(result.getRoot(), nullptr);
        EXPECT_TRUE(result.getError().isEmpty());
    }
}

TEST(ValueLiteral, ScalarsParseToOneLeafEach)
{
    EXPECT_EQ(integerOf("42"), 42);
    EXPECT_EQ(integerOf("-7"), -7);
    // The sign stands before the 0x prefix: 1 * 16 + 15 gives 31.
    EXPECT_EQ(integerOf("+0x1F"), 31);
    EXPECT_EQ(integerOf("0xff"), 255);
    EXPECT_EQ(integerOf("-0x10"), -16);
    // Surrounding blanks are skipped and leading zeros accepted.
    EXPECT_EQ(integerOf(" 007 "), 7);

    auto d = parse("3.25");
    ASSERT_NE(dynamic_cast<const VNDouble*>(valueOf(d.get())), nullptr);
    // 3.25 and -0.5 are exact in binary, so comparing with == is sound here.
    EXPECT_EQ(dynamic_cast<const VNDouble*>(valueOf(d.get()))->getValue(), 3.25);

    auto negative = parse("-0.5");
    EXPECT_EQ(dynamic_cast<const VNDouble*>(valueOf(negative.get()))->getValue(), -0.5);

    auto t = parse("true");
    ASSERT_NE(dynamic_cast<const VNBoolean*>(valueOf(t.get())), nullptr);
    EXPECT_TRUE(dynamic_cast<const VNBoolean*>(valueOf(t.get()))->getValue());
    auto f = parse("false");
    EXPECT_FALSE(dynamic_cast<const VNBoolean*>(valueOf(f.get()))->getValue());

    auto s = parse("signal");
    EXPECT_NE(dynamic_cast<const VNSignal*>(valueOf(s.get())), nullptr);
    auto u = parse("undefined");
    EXPECT_NE(dynamic_cast<const VNUndefined*>(valueOf(u.get())), nullptr);

    auto p = parse("$3");
    ASSERT_NE(dynamic_cast<const VNPlaceholder*>(valueOf(p.get())), nullptr);
    EXPECT_EQ(dynamic_cast<const VNPlaceholder*>(valueOf(p.get()))->getIndex(), 3);
}

TEST(ValueLiteral, MalformedTokensAreUnexpectedSymbols)
{
    struct Case
    {
        const char* text;
        const char* error;
    };

    // The message quotes what had been read of the token when it failed, often with the character
    // that broke it: "trUe" stops at "trU" and "1.x" at "1.x". In "1e5" and "0X1F" the leading
    // digit is already a complete integer, so just the letter after it is reported. Words and the
    // hex prefix are case sensitive.
    const Case cases[] = {
        {"1e5", "unexpected symbol: e\n"},         {".5", "unexpected symbol: .\n"},
        {"1.", "unexpected symbol: 1.\n"},         {"1.x", "unexpected symbol: 1.x\n"},
        {"True", "unexpected symbol: T\n"},        {"$x", "unexpected symbol: $x\n"},
        {"$", "unexpected symbol: $\n"},           {"- 1", "unexpected symbol: -\n"},
        {"+ 1", "unexpected symbol: +\n"},         {"tru", "unexpected symbol: tru\n"},
        {"trUe", "unexpected symbol: trU\n"},      {"nil", "unexpected symbol: n\n"},
        {"0x", "unexpected symbol: 0x\n"},         {"0xg", "unexpected symbol: 0xg\n"},
        {"0X1F", "unexpected symbol: X\n"},        {"[1, @]", "unexpected symbol: @\n"},
        {"'abc", "unexpected symbol: 'abc\n"},     {"\"abc'", "unexpected symbol: \"abc'\n"},
        {"'a\\\nb'", "unexpected symbol: 'a\\\n"}, {"'\\x4'", "unexpected symbol: '\\x4'\n"},
        {"'\\xg1'", "unexpected symbol: '\\xg\n"}, {"0x1|2", "unexpected symbol: |\n"},
    };

    for (auto& c : cases)
        EXPECT_EQ(errorOf(c.text), c.error) << "text: " << c.text;
}

TEST(ValueLiteral, TokensTheGrammarDoesNotAcceptAreASyntaxError)
{
    // Apart from the last two, these texts are made of valid tokens, so it is the parser that
    // refuses them. A trailing comma, a key without a value and a second value after the first are
    // all errors.
    for (auto* text : {"[1, 2,]", "(1 2)", "1 2", "[1, 2", "(", ")", "{1}", "{1: }", "{: 1}", "{1: 2,}",
                       "[1: 2]", "{1: 2: 3}", "(,)", "[,]", "1,", ",", ":", "()()", "[1]]",
                       // scanning stops at the first error: the bad characters after it are never read
                       "[1 2 $x", "(1 2 @"})
        EXPECT_EQ(errorOf(text), "syntax error") << "text: " << text;
}

TEST(ValueLiteral, ContainersAreBuiltInSourceOrder)
{
    // Parentheses make a tuple even around one value; they do not merely group it.
    auto tuple = parse("(5)");
    auto* one = dynamic_cast<const VNTuple*>(valueOf(tuple.get()));
    ASSERT_NE(one, nullptr);
    ASSERT_EQ(one->getElements().size(), 1u);
    // The cast to a reference throws on a wrong kind, which fails the test without a null check.
    EXPECT_EQ(dynamic_cast<const VNInteger&>(*one->getElements()[0]).getValue(), 5);

    auto list = parse("[3, 1, 2]");
    auto* l = dynamic_cast<const VNList*>(valueOf(list.get()));
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->getElements().size(), 3u);
    EXPECT_EQ(dynamic_cast<const VNInteger&>(*l->getElements()[0]).getValue(), 3);
    EXPECT_EQ(dynamic_cast<const VNInteger&>(*l->getElements()[2]).getValue(), 2);

    // Keys may be containers as far as parsing goes, and entries keep the order of the text: 'a'
    // first, the empty tuple third.
    auto map = parse("{'a': 1, 2: [], (): {}}");
    auto* m = dynamic_cast<const VNMap*>(valueOf(map.get()));
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->getEntries().size(), 3u);
    EXPECT_EQ(dynamic_cast<const VNString&>(*m->getEntries()[0].key).getBytes(), "a");
    EXPECT_NE(dynamic_cast<const VNTuple*>(m->getEntries()[2].key.get()), nullptr);

    // Parsing does not judge element types: "[[], ()]" mixes an array with a tuple and still gives
    // a root.
    for (auto* empty : {"[]", "()", "{}", "[[], ()]"})
        EXPECT_NE(parse(empty), nullptr) << empty;
}

TEST(ValueLiteral, StringEscapesAreApplied)
{
    EXPECT_EQ(stringOf("\"a\\\"b\""), "a\"b");
    // Two hex digits after \x form one byte: 41 is "A".
    EXPECT_EQ(stringOf("'x\\x41y'"), "xAy");
    // Built from a count and a character, because a string made from the literal "\0" would be
    // empty.
    EXPECT_EQ(stringOf("'\\0'"), std::string(1, '\0'));
    // A backslash before a character without a special meaning is dropped. That includes t, so
    // '\t' gives the letter and not a tab, whereas '\n' does give a newline.
    EXPECT_EQ(stringOf("'\\q'"), "q");
    EXPECT_EQ(stringOf("'\\t'"), "t");
    EXPECT_EQ(stringOf("'\\n'"), "\n");
    EXPECT_EQ(stringOf("'\\\\'"), "\\");
    EXPECT_EQ(stringOf("'\\''"), "'");
    // With the closing quote right after it, \x is taken as the plain letter. With one digit, as
    // in '\x4', the string is refused instead.
    EXPECT_EQ(stringOf("'\\x'"), "x");
    EXPECT_EQ(stringOf("\"\\x\""), "x");
    // The escape yields the single byte ff and not the two UTF-8 bytes of that character, so the
    // bytes of a string need not be valid UTF-8.
    EXPECT_EQ(stringOf("'\\xfF'"), "\xff");
    EXPECT_EQ(stringOf("'a\"b'"), "a\"b");
    EXPECT_EQ(stringOf("\"it's\""), "it's");
    // A raw line break may stand inside a string, though a backslash right before one is an error.
    EXPECT_EQ(stringOf("'line\nbreak'"), "line\nbreak");
    EXPECT_EQ(stringOf("''"), "");
    EXPECT_EQ(stringOf(juce::String::fromUTF8("'gr\xc3\xbc\xc3\x9f'")), "gr\xc3\xbc\xc3\x9f");
}

TEST(ValueLiteral, IntegersOutsideTheRangeSaturateAndHexWraps)
{
    constexpr auto maxInt = std::numeric_limits<std::int64_t>::max();
    constexpr auto minInt = std::numeric_limits<std::int64_t>::min();

    EXPECT_EQ(integerOf("9223372036854775807"), maxInt);
    // One past the largest value is clamped to it instead of wrapping to a negative number.
    EXPECT_EQ(integerOf("9223372036854775808"), maxInt);
    EXPECT_EQ(integerOf("99999999999999999999999999"), maxInt);
    // The smallest value has a magnitude one larger than the largest. Clamping the digits first
    // and negating afterwards would give -9223372036854775807 here.
    EXPECT_EQ(integerOf("-9223372036854775808"), minInt);
    EXPECT_EQ(integerOf("-9223372036854775809"), minInt);
    // Hex digits fill the 64 bits directly and are then read as signed: sixteen F set each bit,
    // which is -1, and 8 followed by zeros sets the sign bit alone.
    EXPECT_EQ(integerOf("0xFFFFFFFFFFFFFFFF"), -1);
    EXPECT_EQ(integerOf("0x8000000000000000"), minInt);
    EXPECT_EQ(integerOf("-0x1"), -1);
    // Leading zeros do not count against the width of a hex number.
    EXPECT_EQ(integerOf("0x00000000000000000000001"), 1);
}

TEST(ValueLiteral, TheTypeCheckLooksOnlyAtTheOutermostContainer)
{
    // Integers and floats count as one type inside an array.
    EXPECT_EQ(typeErrorOf("[1, 2.5]"), 0);
    EXPECT_EQ(typeErrorOf("[1, 'a']"), 1);
    EXPECT_EQ(typeErrorOf("[undefined, signal]"), 1);
    // The inner array is mixed, but the outer one holds a single array and is the one checked.
    EXPECT_EQ(typeErrorOf("[[1, 'a']]"), 0);
    EXPECT_EQ(typeErrorOf("[[1], (1)]"), 1);
    // Without values to look up, a placeholder fits in with its neighbours. The error here comes
    // from 'a' beside 1; the next line drops the 1 and passes.
    EXPECT_EQ(typeErrorOf("[$0, 'a', 1]"), 1);
    EXPECT_EQ(typeErrorOf("[$0, 'a']"), 0);
    // A map cannot be a key, while arrays and tuples can, as the next line shows.
    EXPECT_EQ(typeErrorOf("{{}: 1}"), 2);
    EXPECT_EQ(typeErrorOf("{[]: 1, (): 2, 'a': {}}"), 0);
    EXPECT_EQ(typeErrorOf("({}, [1, 'a'])"), 0);
    EXPECT_EQ(typeErrorOf("{1: {{}: 2}}"), 0);
    EXPECT_EQ(typeErrorOf("42"), 0);

    EXPECT_STREQ(typeErrorText(1), "mixed types in array");
    EXPECT_STREQ(typeErrorText(2), "invalid map key");
    EXPECT_STREQ(typeErrorText(0), "");
}

TEST(ValueLiteral, PlaceholderValuesTakePartInTheTypeCheck)
{
    // The values are only looked at for their tags; any object of the kind will do.
    BoolObj boolean(true);
    IntObj integer(1);

    auto list = parse("[$0, 1]");
    // With no values given, $0 is taken to fit. Once it stands for a boolean the array is mixed,
    // and with an integer it is uniform again.
    EXPECT_EQ(list->typeErrorWith(nullptr), 0);
    FixedPlaceholders booleans(&boolean), integers(&integer);
    EXPECT_EQ(list->typeErrorWith(&booleans), 1);
    EXPECT_EQ(list->typeErrorWith(&integers), 0);
}

TEST(ValueLiteral, PlaceholdersAreFoundAtAnyDepth)
{
    EXPECT_TRUE(parse("$0")->hasPlaceholders());
    // The search goes down through a list, a map value and a tuple; the next line shows that map
    // keys are searched too.
    EXPECT_TRUE(parse("[1, {'k': ($12)}]")->hasPlaceholders());
    EXPECT_TRUE(parse("{$1: 2}")->hasPlaceholders());
    // Inside quotes, $12 is ordinary string content.
    EXPECT_FALSE(parse("[1, {'k': ('$12')}]")->hasPlaceholders());
    EXPECT_FALSE(parse("42")->hasPlaceholders());
}

TEST(ValueLiteral, ReleasingTheRootLeavesTheResultEmpty)
{
    ParseResult result;
    ASSERT_TRUE(parseValue(result, "[1]"));
    auto root = result.releaseRoot();
    EXPECT_NE(root, nullptr);
    EXPECT_EQ(result.getRoot(), nullptr);
    // The first release handed over the only root, so a second one gives null.
    EXPECT_EQ(result.releaseRoot(), nullptr);
}

TEST(ValueLiteral, AResultReusedForAnotherParseHoldsOnlyTheNewOutcome)
{
    ParseResult result;
    ASSERT_FALSE(parseValue(result, "[1,"));
    EXPECT_EQ(result.getError(), "syntax error");

    // The success must clear the earlier error, and the failure further down must in turn drop the
    // root stored here.
    ASSERT_TRUE(parseValue(result, "1"));
    EXPECT_TRUE(result.getError().isEmpty());
    EXPECT_NE(result.getRoot(), nullptr);

    ASSERT_FALSE(parseValue(result, "@"));
    EXPECT_EQ(result.getRoot(), nullptr);
}

TEST(ValueLiteral, TheCallersLocaleIsRestoredAfterParsing)
{
    // A locale of the test's own has a handle that can be recognised afterwards; comparing handles
    // shows that this very locale is active again.
    auto own = newlocale(LC_ALL_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    ASSERT_NE(own, static_cast<locale_t>(nullptr));
    auto previous = uselocale(own);

    ParseResult result;
    EXPECT_TRUE(parseValue(result, "0.5"));
    // uselocale with a null handle reports the thread's current locale without changing it.
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), own);
    // This text fails after the number has been read, so the path through an error has to restore
    // the locale as well.
    EXPECT_FALSE(parseValue(result, "0.5 @"));
    EXPECT_EQ(uselocale(static_cast<locale_t>(nullptr)), own);

    // The previous locale goes back first, because freeing one that is still in use is undefined.
    uselocale(previous);
    freelocale(own);
}

TEST(ValueLiteral, FloatsAreReadWithAPointWhateverTheCallersLocale)
{
    // newlocale returns null when the system does not have this locale, and the test is then
    // skipped.
    auto comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", static_cast<locale_t>(nullptr));

    if (comma == static_cast<locale_t>(nullptr))
        GTEST_SKIP() << "no locale with a decimal comma is installed";

    auto previous = uselocale(comma);
    auto root = parse("3.25");
    // Switched back before the checks: a failing ASSERT returns at once and would otherwise leave
    // the comma locale active for later tests.
    uselocale(previous);
    freelocale(comma);

    ASSERT_NE(dynamic_cast<const VNDouble*>(valueOf(root.get())), nullptr);
    // Reading the number under the comma locale would stop at the point and give 3.
    EXPECT_EQ(dynamic_cast<const VNDouble*>(valueOf(root.get()))->getValue(), 3.25);
}
