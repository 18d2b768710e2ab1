// Checks that the pool, PoolString and the sample-buffer copy and fill never take
// memory from the general heap, as the audio thread requires. malloc, calloc and
// realloc are replaced for this program; they count only on a thread that has
// switched counting on and otherwise pass straight to the C library. Sanitizer
// builds keep their own allocator, so there the checks are skipped.

#include "foundation/MemoryPool.h"
#include "foundation/PoolString.h"
#include "foundation/SampleBuffers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
#define TAV_COUNT_HEAP_CALLS 0
#else
#define TAV_COUNT_HEAP_CALLS 1
#endif

namespace
{
thread_local bool countingHeap = false;
thread_local long heapCalls = 0;

// Counts the calling thread's general-heap requests while it lives.
class HeapCallCounter
{
public:
    HeapCallCounter() : start(heapCalls) { countingHeap = true; }
    ~HeapCallCounter() { countingHeap = false; }

    static bool isAvailable() { return TAV_COUNT_HEAP_CALLS != 0; }

    long count() const { return heapCalls - start; }

private:
    long start;
};
} // namespace

#if TAV_COUNT_HEAP_CALLS
extern "C"
{
    void* __libc_malloc(std::size_t);
    void* __libc_calloc(std::size_t, std::size_t);
    void* __libc_realloc(void*, std::size_t);

    void* malloc(std::size_t size)
    {
        heapCalls += countingHeap ? 1 : 0;
        return __libc_malloc(size);
    }

    void* calloc(std::size_t count, std::size_t size)
    {
        heapCalls += countingHeap ? 1 : 0;
        return __libc_calloc(count, size);
    }

    void* realloc(void* pointer, std::size_t size)
    {
        heapCalls += countingHeap ? 1 : 0;
        return __libc_realloc(pointer, size);
    }
}
#endif

namespace
{

TEST(PoolRealTime, theCounterSeesAGeneralHeapAllocation)
{
    if (!HeapCallCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    HeapCallCounter counter;
    std::vector<int> v(100);
    EXPECT_GT(counter.count(), 0);
}

TEST(PoolRealTime, poolAllocationsAndPoolStringsNeverTouchTheGeneralHeap)
{
    if (!HeapCallCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    rt::MemoryPool pool(1 << 20);
    PoolString warm(pool);
    warm.append(1.5);

    std::vector<void*> blocks;
    blocks.reserve(64);

    HeapCallCounter counter;
    for (int i = 1; i <= 64; ++i)
        blocks.push_back(pool.allocate(i * 37));
    blocks[3] = pool.reallocate(blocks[3], 5000);
    for (auto* p : blocks)
        pool.deallocate(p);

    {
        PoolString text(pool);
        text.append("value ");
        text.append(0.1);
        text.append(", ");
        text.append(1e300);
        text.append(3.25f);
        text.append(-17);
        text.append(std::int64_t(-9223372036854775807 - 1));
        text.append("x", 1);
        pool.deallocate(text.release());
        text.append("again");
        text.c_str();
    }

    EXPECT_EQ(counter.count(), 0);
}

TEST(PoolRealTime, copyAndFillNeverTouchTheGeneralHeap)
{
    if (!HeapCallCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    auto* a = audio::allocateAligned(4096);
    auto* b = audio::allocateAligned(4096);
    ASSERT_TRUE(a && b);

    {
        HeapCallCounter counter;
        audio::fillBlock(a, 0.5f, 1024);
        audio::copyBlock(b, a, 4096);
        EXPECT_EQ(counter.count(), 0);
    }

    EXPECT_EQ(b[1023], 0.5f);
    audio::freeAligned(a);
    audio::freeAligned(b);
}

} // namespace
