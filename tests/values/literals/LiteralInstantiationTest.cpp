/*
 * Checks the step from the text of a literal to values on the heap. The text is parsed into a tree
 * of nodes, and instantiate walks that tree, making each value through the factory and asking a
 * PlaceholderValues for the placeholders. The tree stays unchanged and can be used again, while
 * the results belong to the heap. Comparing pointers shows where a shared constant was used, and
 * comparing the text form shows content and order.
 */
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/ValueFunctions.h"
#include "values/literals/ValueLiteral.h"

#include <gtest/gtest.h>

#include <string>

using namespace vm;

namespace
{

class LiteralInstantiationTest : public ::testing::Test
{
protected:
    // The order matters: the heap is built on the pool and the factory on the heap, and they are
    // destroyed in reverse.
    rt::MemoryPool pool{1024 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};

    std::unique_ptr<ValueNode> parse(const juce::String& text)
    {
        ParseResult result;
        // A parse error is recorded here but does not end the test, so callers may receive a null
        // root. releaseRoot passes ownership to the caller.
        EXPECT_TRUE(parseValue(result, text)) << result.getError();
        return result.releaseRoot();
    }

    const Object* make(const juce::String& text, const PlaceholderValues* placeholders = nullptr)
    {
        // The tree is destroyed when this function returns, so the value must not refer to any
        // part of it.
        auto root = parse(text);
        return root != nullptr ? root->instantiate(factory, placeholders) : nullptr;
    }

    std::string text(const Object* value)
    {
        PoolString s(pool);
        toText(value, s);
        // Copied into a std::string on return, because the pool string ends with this function.
        return s.c_str();
    }
};

/** Placeholder $i holds the integer i * 10 for i below 32, as a template's slots would. */
class TenfoldPlaceholders final : public PlaceholderValues
{
public:
    explicit TenfoldPlaceholders(ObjectFactory& f) : factory(f) {}

    const Object* get(int index) const override
    {
        // The cast gives both branches of the conditional one type. From index 32 on the answer is
        // undefined, not null, which is how $40 is answered below.
        return index >= 0 && index < 32 ? static_cast<const Object*>(factory.makeInt(index * 10))
                                        : factory.makeUndefined();
    }

private:
    ObjectFactory& factory;
};

// Answers null for each index. This is a different case from passing no PlaceholderValues, and
// containers have to cope with both.
class NoPlaceholderValues final : public PlaceholderValues
{
public:
    const Object* get(int) const override { return nullptr; }
};

} // namespace

TEST_F(LiteralInstantiationTest, LeavesBecomeTheirValuesWithConstantsShared)
{
    EXPECT_EQ(make("true"), factory.makeBool(true));
    EXPECT_EQ(make("false"), factory.makeBool(false));
    EXPECT_EQ(make("signal"), factory.makeSignal());
    EXPECT_EQ(make("undefined"), factory.makeUndefined());
    // 16 is the largest integer the factory shares; 17 would be a new object and fail this
    // comparison.
    EXPECT_EQ(make("16"), factory.makeInt(16));
    EXPECT_EQ(make("''"), factory.makeString(nullptr, 0));
    EXPECT_EQ(make("[]"), factory.makeArray(0));
    EXPECT_EQ(make("()"), factory.makeTuple(0));

    auto* big = objectCast<IntObj>(make("0x7fffffffffffffff"));
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->getValue(), 0x7fffffffffffffff);

    auto* f = objectCast<FloatObj>(make("-2.75"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->getValue(), -2.75);

    // The literal contains a backslash and a zero, which the parser turns into one zero byte. The
    // comparison uses the length because the text goes on behind that byte.
    auto* s = objectCast<StringObj>(make("'a\\0b'"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(std::string(s->getBytes(), (size_t)s->getLength()), std::string("a\0b", 3));
}

TEST_F(LiteralInstantiationTest, ContainersHoldTheirElementsInSourceOrder)
{
    EXPECT_EQ(text(make("[1, 2.5, -3]")), "[1, 2.5, -3]");
    EXPECT_EQ(text(make("(1, 'a', [true], ())")), "(1, a, [true], ())");
    EXPECT_EQ(text(make("{'k': (1, 2.5)}")), "{k: (1, 2.5)}");
    // Parentheses around one element make a tuple, not a grouped number.
    EXPECT_EQ(text(make("(5)")), "(5)");
    EXPECT_EQ(make("[1, 2.5]")->getTag(), tagArray);
    EXPECT_EQ(make("{}")->getTag(), tagMap);
    // Unlike the empty array and tuple, an empty map is made anew each time.
    EXPECT_NE(make("{}"), make("{}"));
}

TEST_F(LiteralInstantiationTest, ARepeatedMapKeyKeepsItsFirstPlaceAndItsLastValue)
{
    auto* map = objectCast<MapObj>(make("{'a': 1, 'b': 2, 'a': 3}"));
    ASSERT_NE(map, nullptr);
    ASSERT_EQ(map->size(), 2);
    // The second 'a' replaces the value 1 with 3 but does not move the entry behind 'b'.
    EXPECT_EQ(text(map), "{a: 3, b: 2}");

    auto* same = objectCast<MapObj>(make("{'k': 1, 'k': 2}"));
    ASSERT_EQ(same->size(), 1);
    EXPECT_EQ(text(same->entryAt(0).value), "2");
}

TEST_F(LiteralInstantiationTest, EachCallMakesFreshValuesFromAnUnchangedTree)
{
    // The numbers and the text are outside what the factory shares, and the two results must still
    // be equal in content.
    auto root = parse("[100, (200, 'x')]");
    auto* first = root->instantiate(factory, nullptr);
    auto* second = root->instantiate(factory, nullptr);

    EXPECT_NE(first, second);
    EXPECT_TRUE(first->equals(second));
    EXPECT_EQ(text(second), "[100, (200, x)]");
}

TEST_F(LiteralInstantiationTest, PlaceholdersTakeTheValuesTheyAreGiven)
{
    TenfoldPlaceholders values(factory);

    EXPECT_EQ(text(make("[$0, $1, $2]", &values)), "[0, 10, 20]");
    EXPECT_EQ(text(make("{$3: ($1, 'x')}", &values)), "{30: (10, x)}");
    EXPECT_EQ(make("$40", &values), factory.makeUndefined());
    // Without a PlaceholderValues a placeholder standing alone gives null, so callers of
    // instantiate must expect that.
    EXPECT_EQ(make("$2", nullptr), nullptr);
}

// Inside a container null would look like an unset element, so undefined takes its place. This
// holds for a lookup that answers null and for no lookup at all, and for map keys as well as
// values.
TEST_F(LiteralInstantiationTest, APlaceholderWithoutValueLeavesNoHoleInAContainer)
{
    NoPlaceholderValues none;

    EXPECT_EQ(text(make("($0, 1)", &none)), "(undefined, 1)");
    EXPECT_EQ(text(make("[$0]", nullptr)), "[undefined]");
    EXPECT_EQ(text(make("{$0: $1}", nullptr)), "{undefined: undefined}");
}

TEST_F(LiteralInstantiationTest, InstantiatedValuesLiveOnTheHeapLikeAnyOther)
{
    // None of these values is a shared constant. A constant would survive the collection and keep
    // the count above its starting value.
    auto root = parse("[(1000, 'abc'), {'k': 2000.5}]");
    auto before = heap.getNumObjects();

    // The result is dropped, so nothing keeps it alive through the collection below.
    root->instantiate(factory, nullptr);
    EXPECT_GT(heap.getNumObjects(), before);

    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), before);
}

TEST_F(LiteralInstantiationTest, APlaceholderKeyHoldingAMapIsAnInvalidKey)
{
    class MapPlaceholders final : public PlaceholderValues
    {
    public:
        explicit MapPlaceholders(const Object* v) : value(v) {}
        const Object* get(int) const override { return value; }

    private:
        const Object* value;
    };

    // Whether this literal is valid depends on what the placeholder holds. Without values the
    // check reports no error; given them, it reports one for a map as key and none for a string.
    auto root = parse("{$0: 1}");
    MapPlaceholders maps(factory.makeMap()), strings(factory.makeString("k", 1));

    EXPECT_EQ(root->typeError(), 0);
    EXPECT_EQ(root->typeErrorWith(&maps), 2);
    EXPECT_EQ(root->typeErrorWith(&strings), 0);
    EXPECT_EQ(text(root->instantiate(factory, &strings)), "{k: 1}");
}
