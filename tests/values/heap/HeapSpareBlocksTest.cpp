/*
 * Checks what the heap does with the places of dead small values: it keeps them for new values of
 * the same kind, returns the unneeded ones to the pool, and never hands out a place that is still
 * in use. The tests make values, collect with or without a pin, and then compare addresses, object
 * counts or how much still fits in the pool. Pointers to dead values serve only as addresses and
 * are not read through. A value that has to outlive a collection must be pinned, or held by
 * something pinned, before collect is called.
 */
#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"
#include "values/heap/PinnedObject.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

using namespace vm;

namespace
{
/** Makes values with `make` until the pool is full; returns how many fitted. */
template <class Make>
int fillPool(Make make)
{
    int made = 0;
    try
    {
        // The loop has no exit of its own: the pool's AllocError ends it, and the value that
        // failed is not counted.
        for (;;)
        {
            make();
            ++made;
        }
    }
    catch (const rt::AllocError&)
    {
    }
    return made;
}

struct SmallPool : ::testing::Test
{
    rt::MemoryPool pool{64 * 1024};
    Heap heap{pool};
    ObjectFactory factory{heap};
};
} // namespace

TEST_F(SmallPool, TheBlockOfAnIntegerThatDiedIsKeptForTheNextIntegerNotHandedToThePool)
{
    const void* dead = factory.makeInt(1000);
    heap.collect();

    // Taken between the death and the next integer: had the block gone back to the pool, this
    // request could have received it.
    auto* other = pool.allocate(32);
    EXPECT_NE(other, dead);
    EXPECT_EQ(static_cast<const void*>(factory.makeInt(2000)), dead);
    pool.deallocate(other);
}

TEST_F(SmallPool, SpareBlocksThatTheNextIntervalDoesNotAskForGoBackToThePool)
{
    // Remembers which address the pool hands out for 64 bytes before any values are made. Getting
    // the same address at the end shows that the space has returned to the pool.
    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    for (int i = 0; i < 100; ++i)
        factory.makeNoteOn(60, 100, 1, false);
    heap.collect();
    // The first collection turns the dead note-ons into spare blocks. None is asked for before the
    // second one, so that one gives them up.
    heap.collect();

    EXPECT_EQ(pool.allocate(64), probe);
}

TEST_F(SmallPool, AfterManySmallValuesDiedLargerValuesStillFillTheWholePool)
{
    fillPool([this] { factory.makeFloat(0.5); });
    heap.collect();

    rt::MemoryPool freshPool(64 * 1024);
    Heap freshHeap(freshPool);
    ObjectFactory freshFactory(freshHeap);

    // The pool that was once full of floats must hold as many maps as one that was never used. Any
    // space still kept for floats would make the first number smaller.
    EXPECT_EQ(fillPool([this] { factory.makeMap(); }), fillPool([&] { freshFactory.makeMap(); }));
}

TEST(HeapSpareBlocks, DestroyingTheHeapReturnsEverySpareBlock)
{
    rt::MemoryPool pool(64 * 1024);
    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    {
        // The inner scope ends the heap's life before the pool is asked again. With just one
        // collection, spare blocks may still be in the heap at that point, and its destructor has
        // to return them.
        Heap heap(pool);
        ObjectFactory factory(heap);
        for (int i = 0; i < 100; ++i)
            factory.makeInt(100 + i);
        heap.collect();
    }

    EXPECT_EQ(pool.allocate(64), probe);
}

TEST(HeapSpareBlocks, TheValuesMadeAfterACollectionTakeTheDeadValuesPlacesAndLeaveTheSurvivorsAlone)
{
    // Large enough to keep every dead value's place for the next interval.
    rt::MemoryPool pool(1024 * 1024);
    Heap heap(pool);
    ObjectFactory factory(heap);

    std::vector<const void*> firstPlaces;
    const IntObj* survivor = nullptr;
    for (int i = 0; i < 200; ++i)
    {
        const auto* value = factory.makeInt(1000 + i);
        firstPlaces.push_back(value);
        if (i == 100)
            survivor = value;
    }

    PinnedObject pin(factory);
    // The pin has to be set before the collection, as the plain pointer does not keep the value
    // alive.
    pin.set(survivor);
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 1);

    std::vector<const void*> nextPlaces;
    // One of the 200 values survives, which leaves exactly 199 places to fill.
    for (int i = 0; i < 199; ++i)
        nextPlaces.push_back(factory.makeInt(5000 + i));

    EXPECT_EQ(survivor->getValue(), 1100);
    EXPECT_EQ(heap.getNumObjects(), 200);

    // The survivor's place is not free, so it is taken out of the expected list. Both lists are
    // then sorted, because the order in which places are reused doesn't matter here.
    firstPlaces.erase(std::find(firstPlaces.begin(), firstPlaces.end(), survivor));
    std::sort(firstPlaces.begin(), firstPlaces.end());
    std::sort(nextPlaces.begin(), nextPlaces.end());
    EXPECT_EQ(nextPlaces, firstPlaces);
}

TEST_F(SmallPool, ASmallValueStillFitsTheLastSmallBlockOfAFullPoolAndGivesItBack)
{
    // Blocks of 64 bytes, then the smallest blocks for the crumbs: the pool is full to the byte.
    std::vector<void*> filler, crumbs;
    for (auto* list : {&filler, &crumbs})
    {
        try
        {
            // The first pass takes 64-byte blocks until none fits, the second asks for single
            // bytes to use up what is left.
            for (;;)
                list->push_back(pool.allocate(list == &filler ? 64 : 1));
        }
        catch (const rt::AllocError&)
        {
        }
    }
    ASSERT_FALSE(filler.empty());
    auto* lastRoom = filler.back();
    filler.pop_back();
    // Gives back one block, the only room the next integer can find.
    pool.deallocate(lastRoom);

    const auto* value = factory.makeInt(123456);
    EXPECT_EQ(value->getValue(), 123456);
    EXPECT_EQ(heap.getNumObjects(), 1);
    // The integer occupies that room, so the pool can't serve another 64 bytes.
    EXPECT_THROW(pool.allocate(64), rt::AllocError);

    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 0);
    auto* again = pool.allocate(64);
    // One collection is enough here: the block must be back in the pool at once instead of being
    // kept as a spare.
    EXPECT_EQ(again, lastRoom);

    pool.deallocate(again);
    for (auto* list : {&filler, &crumbs})
        for (auto* block : *list)
            pool.deallocate(block);
}

TEST(HeapSpareBlocks, ASlabCollectedWhilePartlyHandedOutGivesEverySlotOnceAndKeepsItsSurvivor)
{
    struct Case
    {
        int made;
        int survivor; // index among the values made, or -1 for none
    };

    // Collections in the middle of a slab, at its last slot, just past it and across several.
    for (const auto c : {Case{1, -1}, Case{10, 3}, Case{64, 63}, Case{65, 0}, Case{65, 64}, Case{130, -1}})
    {
        SCOPED_TRACE(testing::Message() << c.made << " made, survivor " << c.survivor);

        rt::MemoryPool pool(1024 * 1024);
        Heap heap(pool);
        ObjectFactory factory(heap);
        PinnedObject pin(factory);

        std::vector<const void*> deadPlaces;
        const IntObj* survivor = nullptr;
        for (int i = 0; i < c.made; ++i)
        {
            const auto* value = factory.makeInt(1000 + i);
            if (i == c.survivor)
                survivor = value;
            else
                deadPlaces.push_back(value);
        }

        // For a survivor of -1 this pins nothing, and the collection empties the heap.
        pin.set(survivor);
        heap.collect();
        const int survivors = survivor != nullptr ? 1 : 0;
        ASSERT_EQ(heap.getNumObjects(), survivors);

        // Two rounds: the second refills slabs that the first left claimed and then emptied.
        for (int round = 0; round < 2; ++round)
        {
            std::vector<const void*> places;
            // 3 * 64 = 192 new values exceed the largest number of dead ones, 130, so each dead
            // place has to come up again.
            for (int i = 0; i < 3 * 64; ++i)
                places.push_back(factory.makeInt(5000 + i));

            EXPECT_EQ(heap.getNumObjects(), survivors + 3 * 64);
            if (survivor != nullptr)
            {
                EXPECT_EQ(survivor->getValue(), 1000 + c.survivor);
                // The new values must not be given the survivor's place, which would overwrite it.
                EXPECT_EQ(std::count(places.begin(), places.end(), survivor), 0);
            }

            std::sort(places.begin(), places.end());
            // After sorting, a place handed out twice would stand next to itself.
            EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end())
                << "a place handed out twice";
            for (const auto* dead : deadPlaces)
                EXPECT_TRUE(std::binary_search(places.begin(), places.end(), dead))
                    << "a dead value's place was skipped";

            heap.collect();
            EXPECT_EQ(heap.getNumObjects(), survivors);
            // In the second round the 192 places just emptied are the ones that must all be
            // reused.
            deadPlaces = places;
        }

        pin.set(nullptr);
    }
}

TEST(HeapSpareBlocks, ASmallValueHeldByAPinnedArraySurvivesAndGoesAtTheFirstCollectionAfterItIsLetGo)
{
    struct Case
    {
        const char* kind;
        const Object* (*make)(ObjectFactory&, int);
    };

    // Slots of both sizes: the survivor's mark must reach its own slab and be gone by the next sweep.
    const Case cases[] = {
        {"integer", [](ObjectFactory& f, int i) -> const Object* { return f.makeInt(1000 + i); }},
        {"float", [](ObjectFactory& f, int i) -> const Object* { return f.makeFloat(0.5 + i); }},
        {"note-on",
         [](ObjectFactory& f, int i) -> const Object* { return f.makeNoteOn(i % 128, 100, 1, false); }},
        {"poly pressure",
         [](ObjectFactory& f, int i) -> const Object* { return f.makePolyPressure(i % 128, 9, 2); }},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.kind);

        rt::MemoryPool pool(1024 * 1024);
        Heap heap(pool);
        ObjectFactory factory(heap);
        // Taken right after the factory is made, so that objects it may create for itself don't
        // disturb the later counts.
        const int constants = heap.getNumObjects();

        const Object* survivor = nullptr;
        for (int i = 0; i < 150; ++i)
        {
            const auto* value = c.make(factory, i);
            if (i == 70)
                survivor = value;
        }

        // Only the array is pinned, so the survivor lives solely because marking passes from the
        // array to its element.
        auto* holder = factory.makeArray(1);
        holder->set(0, survivor);
        PinnedObject pin(factory);
        pin.set(holder);

        heap.collect();
        // The two extra objects are the array and the survivor.
        ASSERT_EQ(heap.getNumObjects(), constants + 2);
        // Makes a fresh equal value for comparison, which is garbage afterwards and goes with the
        // next collection.
        EXPECT_TRUE(survivor->equals(c.make(factory, 70)));
        // A mark left over from this collection would make the value look reachable in the next
        // one, after the pin is gone.
        EXPECT_FALSE(survivor->isMarked());

        pin.set(nullptr);
        heap.collect();
        EXPECT_EQ(heap.getNumObjects(), constants);
    }
}

TEST(HeapSpareBlocks, SlabsLeftWithScatteredSurvivorsAreFilledAroundThemAndEachSlotIsHandedOutOnce)
{
    rt::MemoryPool pool(1024 * 1024);
    Heap heap(pool);
    ObjectFactory factory(heap);
    PinnedObject pin(factory);

    // Every third value of three slabs' worth survives, held by one pinned array.
    constexpr int made = 3 * 64, every = 3;
    auto* kept = factory.makeArray(made / every);
    for (int i = 0; i < made; ++i)
    {
        const auto* value = factory.makeInt(1000 + i);
        if (i % every == 0)
            kept->set(i / every, value);
    }
    // Pinning the array before the collection keeps it and its 64 elements alive.
    pin.set(kept);
    heap.collect();
    const int survivors = heap.getNumObjects();
    ASSERT_EQ(survivors, 1 + made / every);

    std::vector<const void*> places;
    // 2 * 64 = 128 new values match the number of dead ones.
    for (int i = 0; i < 2 * 64; ++i)
        places.push_back(factory.makeInt(5000 + i));
    EXPECT_EQ(heap.getNumObjects(), survivors + 2 * 64);

    for (int k = 0; k < kept->getCount(); ++k)
    {
        const auto* value = static_cast<const IntObj*>(kept->get(k));
        // Element k was made at i = 3 * k, so element 5 must still read 1015. A place reused by
        // mistake would show a number from 5000 upwards.
        EXPECT_EQ(value->getValue(), 1000 + k * every);
        EXPECT_EQ(std::count(places.begin(), places.end(), value), 0);
    }
    std::sort(places.begin(), places.end());
    EXPECT_EQ(std::adjacent_find(places.begin(), places.end()), places.end()) << "a place handed out twice";

    heap.collect();
    // The new values were never pinned, so the count falls back to the array and its elements, and
    // to nothing once the pin is cleared.
    EXPECT_EQ(heap.getNumObjects(), survivors);
    pin.set(nullptr);
    heap.collect();
    EXPECT_EQ(heap.getNumObjects(), 0);
}
