// Checks that the pool, PoolString and the sample-buffer copy and fill never take
// memory from the general heap, as the audio thread requires.

#include "foundation/memory/MemoryPool.h"
#include "foundation/memory/PoolString.h"
#include "foundation/memory/SampleBuffers.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{

// The zero counts expected in the tests below mean something only if the counter really sees an
// ordinary vector allocation.
TEST(PoolRealTime, theCounterSeesAGeneralHeapAllocation)
{
    // The skip returns from the test at once, so no count is checked where the counter cannot
    // work.
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    HeapCounter counter;
    std::vector<int> v(100);
    EXPECT_GT(counter.allocations(), 0);
}

TEST(PoolRealTime, poolAllocationsAndPoolStringsNeverTouchTheGeneralHeap)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    rt::MemoryPool pool(1 << 20);
    // Formats a number before counting starts, so anything set up only on first use falls outside
    // the measured span.
    PoolString warm(pool);
    warm.append(1.5);

    std::vector<void*> blocks;
    // Without this reserve, push_back would allocate from the general heap and spoil the count.
    blocks.reserve(64);

    HeapCounter counter;
    for (int i = 1; i <= 64; ++i)
        blocks.push_back(pool.allocate(i * 37));
    // Grows a block of 4 * 37 = 148 bytes. The result is stored back because the address may
    // change.
    blocks[3] = pool.reallocate(blocks[3], 5000);
    for (auto* p : blocks)
        pool.deallocate(p);

    {
        // The inner scope ends before the count is read, so the string's destructor is measured
        // too.
        PoolString text(pool);
        text.append("value ");
        text.append(0.1);
        text.append(", ");
        text.append(1e300);
        text.append(3.25f);
        text.append(-17);
        text.append(std::int64_t(-9223372036854775807 - 1));
        text.append("x", 1);
        // After release the caller owns the buffer and must return it; the next append then starts
        // a new one.
        pool.deallocate(text.release());
        text.append("again");
        text.c_str();
    }

    EXPECT_EQ(counter.allocations(), 0);
}

TEST(PoolRealTime, copyAndFillNeverTouchTheGeneralHeap)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // The buffers are allocated and freed outside the counter's scope, as only copy and fill are
    // under test.
    auto* a = audio::allocateAligned(4096);
    auto* b = audio::allocateAligned(4096);
    ASSERT_TRUE(a && b);

    {
        HeapCounter counter;
        // The fill counts samples and the copy counts bytes: 1024 floats are 4096 bytes.
        audio::fillBlock(a, 0.5f, 1024);
        audio::copyBlock(b, a, 4096);
        EXPECT_EQ(counter.allocations(), 0);
    }

    EXPECT_EQ(b[1023], 0.5f);
    audio::freeAligned(a);
    audio::freeAligned(b);
}

} // namespace
