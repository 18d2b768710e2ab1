#include "foundation/memory/MemoryPool.h"
#include "values/heap/Heap.h"
#include "values/heap/ObjectFactory.h"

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

    auto* other = pool.allocate(32);
    EXPECT_NE(other, dead);
    EXPECT_EQ(static_cast<const void*>(factory.makeInt(2000)), dead);
    pool.deallocate(other);
}

TEST_F(SmallPool, SpareBlocksThatTheNextIntervalDoesNotAskForGoBackToThePool)
{
    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    for (int i = 0; i < 100; ++i)
        factory.makeNoteOn(60, 100, 1, false);
    heap.collect();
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

    EXPECT_EQ(fillPool([this] { factory.makeMap(); }), fillPool([&] { freshFactory.makeMap(); }));
}

TEST(HeapSpareBlocks, DestroyingTheHeapReturnsEverySpareBlock)
{
    rt::MemoryPool pool(64 * 1024);
    auto* probe = pool.allocate(64);
    pool.deallocate(probe);

    {
        Heap heap(pool);
        ObjectFactory factory(heap);
        for (int i = 0; i < 100; ++i)
            factory.makeInt(100 + i);
        heap.collect();
    }

    EXPECT_EQ(pool.allocate(64), probe);
}
