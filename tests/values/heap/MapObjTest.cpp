/*
 * Exercises the map value: entries keep their insertion order, keys match by value equality, and
 * setting an equal key swaps the value in place. The map does not judge key types, which is left
 * to its callers. The last test uses a small pool of its own so that it can be run dry.
 */
#include "ValueHeapFixture.h"

#include "values/heap/ValueFunctions.h"

using namespace vm;

namespace
{
using MapOperations = ValueHeapFixture;
}

TEST_F(MapOperations, SetAppendsNewKeysInInsertionOrderAndReplacesEqualOnes)
{
    auto* map = factory.makeMap();
    map->set(str("b"), num(1));
    map->set(str("a"), num(2));
    map->set(str("b"), num(3));

    ASSERT_EQ(map->size(), 2);
    EXPECT_TRUE(map->entryAt(0).key->equals(str("b")));
    EXPECT_TRUE(map->entryAt(0).value->equals(num(3)));
    EXPECT_TRUE(map->entryAt(1).key->equals(str("a")));
    // With two entries, 2 is one past the end; an index outside the range gives an entry with a
    // null key.
    EXPECT_EQ(map->entryAt(2).key, nullptr);
    EXPECT_EQ(map->entryAt(-1).key, nullptr);
}

TEST_F(MapOperations, AFloatKeyReplacesTheValueOfAnEqualIntegerKeyAndKeepsTheIntegerKey)
{
    auto* map = factory.makeMap();
    auto* three = num(3);
    map->set(three, str("int"));
    map->set(flt(3.0), str("float"));

    ASSERT_EQ(map->size(), 1);
    // Checked by pointer, since 3 and 3.0 are equal and equality could not tell which key was
    // kept.
    EXPECT_EQ(map->entryAt(0).key, three);
    EXPECT_EQ(text(map->get(flt(3.0))), "float");
    EXPECT_EQ(text(map->get(num(3))), "float");
}

TEST_F(MapOperations, GetAndContainsFindKeysByValueEquality)
{
    auto* map = factory.makeMap();
    map->set(tuple({num(1), str("x")}), str("found"));

    EXPECT_EQ(text(map->get(tuple({num(1), str("x")}))), "found");
    // Equality reaches into the tuple, so 1.0 matches 1, but an array with the same elements is a
    // different key.
    EXPECT_TRUE(map->containsKeyMatching(tuple({flt(1.0), str("x")})));
    EXPECT_FALSE(map->containsKeyMatching(array({num(1), str("x")})));
    EXPECT_EQ(map->get(str("missing")), nullptr);
}

TEST_F(MapOperations, RemoveKeepsTheLastEntryRightForLaterAppends)
{
    auto* map = factory.makeMap();
    map->set(num(1), num(10));
    map->set(num(2), num(20));
    map->set(num(3), num(30));

    // Takes away the last entry, so the next append has to attach behind key 2.
    map->remove(num(3));
    map->set(num(4), num(40));
    EXPECT_EQ(text(map), "{1: 10, 2: 20, 4: 40}");

    map->remove(num(1));
    map->remove(num(4));
    map->remove(num(99));
    EXPECT_EQ(text(map), "{2: 20}");

    map->remove(num(2));
    EXPECT_EQ(map->size(), 0);
    EXPECT_TRUE(map->isEmpty());

    // Appending after the map was emptied must start a new first entry.
    map->set(num(5), num(50));
    EXPECT_EQ(text(map), "{5: 50}");
}

TEST_F(MapOperations, AMapRefusesNoKeyByItselfCallersCheckTheKeyType)
{
    auto* map = factory.makeMap();
    auto* note = factory.makeNoteOn(60, 1, 1, false);
    auto* inner = factory.makeMap();

    ASSERT_FALSE(isValidMapKeyType(note->getTag()));
    ASSERT_FALSE(isValidMapKeyType(inner->getTag()));

    map->set(note, num(1));
    map->set(inner, num(2));
    EXPECT_EQ(map->size(), 2);
    EXPECT_EQ(map->get(note), num(1));
}

TEST(MapExhaustion, AnEntryThatDoesNotFitLeavesTheMapAsItWas)
{
    rt::MemoryPool pool(16 * 1024);
    Heap heap(pool);
    ObjectFactory factory(heap);

    auto* map = factory.makeMap();
    // Keys and values are made before the pool is filled, as none could be allocated afterwards.
    auto* key = factory.makeInt(1);
    auto* otherKey = factory.makeBool(true);
    auto* two = factory.makeInt(2);
    map->set(key, key);

    // Fill the pool until nothing is left for another entry.
    try
    {
        // The exception is the one way out of this loop. Small requests also use up leftovers that
        // a larger block would not fit into.
        for (;;)
            pool.allocate(8);
    }
    catch (const rt::AllocError&)
    {
    }

    EXPECT_THROW(map->set(otherKey, key), rt::AllocError);
    EXPECT_EQ(map->size(), 1);
    map->set(key, two); // replacing needs no memory
    EXPECT_EQ(map->get(key), two);
}
