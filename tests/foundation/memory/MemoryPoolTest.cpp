/*
 * Tests the MemoryPool wrapper through its results, its exceptions and the room that is left
 * afterwards. The fixture's pool has exactly 4096 usable bytes, so a request for all of them
 * succeeds only while the pool is one undivided free block. Many tests end with that request to
 * show that nothing leaked or stayed split. The last two tests build pools of other sizes.
 */
#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/Tlsf.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

namespace
{

// A power of two is the lower bound of its size list in the allocator, so a lone block of this
// size can be handed out whole. A size inside a list's range could not be requested in full.
constexpr int usable = 4096;

class MemoryPoolTest : public ::testing::Test
{
protected:
    rt::MemoryPool pool{static_cast<int>(rt::tlsf::poolOverhead) + usable};
};

TEST_F(MemoryPoolTest, allocatingZeroBytesGivesNullAndLeavesThePoolWhole)
{
    EXPECT_EQ(pool.allocate(0), nullptr);

    // The whole usable area is still one block.
    auto* p = pool.allocate(usable);
    EXPECT_NE(p, nullptr);
    pool.deallocate(p);
}

TEST_F(MemoryPoolTest, deallocatingNullDoesNothing)
{
    pool.deallocate(nullptr);
    EXPECT_NE(pool.allocate(usable), nullptr);
}

TEST_F(MemoryPoolTest, blocksAreEightByteAlignedAndHoldTheirBytes)
{
    auto* a = static_cast<char*>(pool.allocate(1));
    auto* b = static_cast<char*>(pool.allocate(13));
    auto* c = static_cast<char*>(pool.allocate(100));
    for (auto* p : {a, b, c})
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);

    // The blocks are filled to their full requested sizes before the checks, so an overlap between
    // b and c would change b's last byte or c's first.
    std::memset(b, 'b', 13);
    std::memset(c, 'c', 100);
    std::memset(a, 'a', 1);
    EXPECT_EQ(b[12], 'b');
    EXPECT_EQ(c[0], 'c');
}

TEST_F(MemoryPoolTest, exhaustionThrowsAllocErrorAndTheNextSmallerRequestStillFits)
{
    try
    {
        // This is 8 bytes more than the whole pool can offer, so it fails even with nothing else
        // allocated.
        pool.allocate(usable + 8);
        FAIL() << "no AllocError";
    }
    catch (const std::exception& e)
    {
        EXPECT_STREQ(e.what(), "Memory allocation error.");
    }

    // The failed request must not have used up or split the free block.
    EXPECT_NO_THROW(pool.deallocate(pool.allocate(usable)));
}

TEST_F(MemoryPoolTest, negativeRequestsThrowAllocError)
{
    EXPECT_THROW(pool.allocate(-1), rt::AllocError);

    auto* p = pool.allocate(16);
    // A failed reallocate leaves p with the caller, who still has to free it.
    EXPECT_THROW(pool.reallocate(p, -5), rt::AllocError);
    pool.deallocate(p);
}

TEST_F(MemoryPoolTest, aFailedReallocationThrowsAndKeepsTheOldBlock)
{
    auto* p = static_cast<char*>(pool.allocate(100));
    // Sits right behind p, so p cannot grow in place and the later growth to 200 has to copy its
    // bytes to a new block.
    auto* guard = pool.allocate(8);
    std::memset(p, 'x', 100);

    // No free block of 4096 bytes exists while p and guard are held.
    EXPECT_THROW(pool.reallocate(p, usable), rt::AllocError);
    EXPECT_EQ(std::string(p, 100), std::string(100, 'x'));

    auto* grown = static_cast<char*>(pool.reallocate(p, 200));
    EXPECT_EQ(std::string(grown, 100), std::string(100, 'x'));
    pool.deallocate(grown);
    pool.deallocate(guard);
    EXPECT_NE(pool.allocate(usable), nullptr);
}

TEST_F(MemoryPoolTest, reallocatingNullAllocatesAndReallocatingToZeroFrees)
{
    auto* p = pool.reallocate(nullptr, 64);
    ASSERT_NE(p, nullptr);

    // The null result is no failure here: p has been freed, which the whole-pool request below
    // confirms.
    EXPECT_EQ(pool.reallocate(p, 0), nullptr);
    EXPECT_NE(pool.allocate(usable), nullptr);
}

TEST(MemoryPool, aSizeTheAllocatorRefusesThrowsAllocError)
{
    // The allocator prints a message when it refuses a size, so the output is captured to keep it
    // out of the test log.
    testing::internal::CaptureStdout();
    EXPECT_THROW(rt::MemoryPool(static_cast<int>(rt::tlsf::minCreateBytes) - 1), rt::AllocError);
    EXPECT_THROW(rt::MemoryPool(0), rt::AllocError);
    EXPECT_THROW(rt::MemoryPool(-1), rt::AllocError);
    testing::internal::GetCapturedStdout();
}

TEST(MemoryPool, theProcessorSizedPoolServesManyBlocks)
{
    rt::MemoryPool pool(16777216);
    EXPECT_EQ(pool.getSize(), 16777216);

    int count = 0;
    try
    {
        for (;;)
        {
            pool.allocate(1000);
            ++count;
        }
    }
    catch (const rt::AllocError&)
    {
    }

    // Each block costs 1000 bytes and an 8-byte header, and 6032 bytes are overhead. That leaves
    // 16771184 / 1008 = 16638 blocks, with 80 bytes over, too few for another.
    EXPECT_EQ(count, (16777216 - 6032) / 1008);
}

} // namespace
