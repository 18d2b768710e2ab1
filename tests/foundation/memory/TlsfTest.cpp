/*
 * Tests the TLSF allocator, which keeps its control data and all its blocks inside one piece of
 * memory given by the caller. Each test creates an allocator over an arena, makes requests, and
 * looks at the result by walking the heap into a list of blocks and by running tlsf_check, which
 * returns 0 for a consistent heap. Freeing everything has to merge the heap back into one free
 * block, and many tests end on that. The fixture covers ordinary work, while tests about limits
 * and size lists build arenas of exact sizes.
 */
#include "foundation/memory/Tlsf.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <random>
#include <sys/mman.h>
#include <vector>

using namespace rt;

namespace
{

// One block as the walk reports it. The size is the payload without its header, and comparing
// whole lists shows whether an operation changed the heap's layout.
struct BlockInfo
{
    void* payload;
    std::size_t size;
    bool used;

    bool operator==(const BlockInfo& other) const
    {
        return payload == other.payload && size == other.size && used == other.used;
    }
};

// Lists the blocks in address order. The callback is a plain function pointer, so the lambda
// captures nothing and reaches the vector through the user argument.
std::vector<BlockInfo> blocksOf(TlsfControl* control)
{
    std::vector<BlockInfo> blocks;
    tlsf_walk_heap(
        control,
        [](void* payload, std::size_t size, bool used, void* user) {
            static_cast<std::vector<BlockInfo>*>(user)->push_back({payload, size, used});
        },
        &blocks);
    return blocks;
}

// Keeps the walk's order, so index 0 is the free block at the lowest address.
std::vector<std::size_t> freeSizesOf(TlsfControl* control)
{
    std::vector<std::size_t> sizes;
    for (auto& block : blocksOf(control))
        if (!block.used)
            sizes.push_back(block.size);
    return sizes;
}

// Memory for one allocator, 8-byte aligned.
struct Arena
{
    // The 64-bit words give the alignment, rounded up to cover all the bytes. The size stays as
    // asked, so a test can offer a length that is not a multiple of 8.
    explicit Arena(std::size_t bytes) : words((bytes + 7) / 8), size(bytes) {}

    void* data() { return words.data(); }

    std::vector<std::uint64_t> words;
    std::size_t size;
};

class TlsfTest : public ::testing::Test
{
protected:
    // A power of two starts a size list, so the whole free block can be served by a single
    // request.
    static constexpr std::size_t usable = 64 * 1024;

    Arena arena{tlsf::poolOverhead + usable};
    // Must be declared after arena, since members are initialised in order and the allocator
    // writes into that memory. It needs no release of its own: everything it uses lies in the
    // arena.
    TlsfControl* control = tlsf_create(arena.data(), arena.size);
};

TEST(TlsfLayout, the64BitConstantsFollowFromEightByteAlignmentAndPointerSizedWords)
{
    // Several values follow from others: the split threshold 32 is a minimum block of 24 and a
    // header of 8, and 256 is 32 lists of 8 bytes. The pool overhead 6032 is the control size and
    // 16 more, and the smallest pool 6056 adds one block of 24.
    EXPECT_EQ(tlsf::alignSize, 8u);
    EXPECT_EQ(tlsf::blockHeaderOverhead, 8u);
    EXPECT_EQ(tlsf::blockSizeMin, 24u);
    EXPECT_EQ(tlsf::splitThreshold, 32u);
    EXPECT_EQ(tlsf::smallBlockSize, 256u);
    EXPECT_EQ(tlsf::slIndexCount, 32);
    EXPECT_EQ(tlsf::flIndexCount, 23);
    EXPECT_EQ(tlsf::controlSize, 6016u);
    EXPECT_EQ(tlsf::poolOverhead, 6032u);
    EXPECT_EQ(tlsf_overhead(), 6032u);
    EXPECT_EQ(tlsf::minCreateBytes, 6056u);
    EXPECT_EQ(tlsf::maxCreateBytes, 1073747848u);
}

TEST(TlsfCreate, oneByteBelowTheLowerBoundPrintsTheSizeMessageAndYieldsNull)
{
    Arena arena(tlsf::minCreateBytes - 1);
    testing::internal::CaptureStdout();
    auto* control = tlsf_create(arena.data(), arena.size);
    auto output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(control, nullptr);
    // The whole line is compared, so the bounds in the message must agree with the constants.
    EXPECT_EQ(output, "tlsf_create: Pool size must be between 6056 and 1073747848 bytes.\n");
}

TEST(TlsfCreate, atTheLowerBoundYieldsAPoolWithOneMinimumFreeBlock)
{
    // The 7 extra bytes cannot form another unit of 8, so 6063 - 6032 = 31 is rounded down to 24
    // and both sizes give the same pool.
    for (auto bytes : {tlsf::minCreateBytes, tlsf::minCreateBytes + 7})
    {
        Arena arena(bytes);
        auto* control = tlsf_create(arena.data(), arena.size);
        ASSERT_NE(control, nullptr);

        auto blocks = blocksOf(control);
        ASSERT_EQ(blocks.size(), 1u);
        EXPECT_EQ(blocks[0].size, 24u);
        EXPECT_FALSE(blocks[0].used);
        EXPECT_EQ(tlsf_check(control), 0);

        auto* p = tlsf_malloc(control, 24);
        EXPECT_NE(p, nullptr);
        // The one block is taken, so even a single byte is refused.
        EXPECT_EQ(tlsf_malloc(control, 1), nullptr);
        tlsf_free(control, p);
        EXPECT_EQ(tlsf_check(control), 0);
    }
}

TEST(TlsfCreate, thePoolSizesInUseGiveOneFreeBlockOfTheSizeLessTheOverhead)
{
    // The script engine's smallest and largest blocks, and the processor's pool.
    for (std::size_t bytes : {98304, 16777216, 33554432})
    {
        Arena arena(bytes);
        auto* control = tlsf_create(arena.data(), arena.size);
        ASSERT_NE(control, nullptr);
        // The braces make a list of one element, so this checks the number of free blocks and the
        // size together. For 98304 the block has 92272 bytes.
        EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{bytes - tlsf::poolOverhead});
        EXPECT_EQ(tlsf_check(control), 0);
    }
}

TEST(TlsfCreate, aboveTheUpperBoundIsRefusedBeforeTheMemoryIsTouched)
{
    // Only 64 bytes really exist while the call claims about a gigabyte, so the size must be
    // refused before anything is written.
    Arena arena(64);
    testing::internal::CaptureStdout();
    auto* control = tlsf_create(arena.data(), tlsf::maxCreateBytes + 8);
    auto output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(output, "tlsf_create: Pool size must be between 6056 and 1073747848 bytes.\n");
}

TEST(TlsfCreate, misalignedMemoryIsRefused)
{
    // The 16 spare bytes keep the shifted range inside the arena. The size passed is valid, so
    // only the alignment can cause the refusal.
    Arena arena(tlsf::minCreateBytes + 16);
    testing::internal::CaptureStdout();
    auto* control = tlsf_create(static_cast<char*>(arena.data()) + 4, tlsf::minCreateBytes);
    auto output = testing::internal::GetCapturedStdout();

    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(output, "tlsf_create: Memory must be aligned to 8 bytes.\n");
}

// The whole largest pool must land in the last size class: a block of exactly 2^30
// bytes would index past the class table.
TEST(TlsfCreate, atTheUpperBoundTheWholePoolIsOneUsableBlock)
{
    auto bytes = tlsf::maxCreateBytes;
    // Pages mapped this way are backed only once they are touched, so the test does not fill a
    // gigabyte as an arena's zeroed vector would. The mapping starts on a page boundary, which
    // meets the 8-byte alignment.
    auto* memory =
        mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    ASSERT_NE(memory, MAP_FAILED);

    auto* control = tlsf_create(memory, bytes);
    ASSERT_NE(control, nullptr);
    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{tlsf::blockSizeMax});
    EXPECT_EQ(tlsf_check(control), 0);

    // The first two requests are above the largest block size. The third equals it and still
    // fails: the search starts at the next list up, and there is none after the last, so the
    // largest block cannot be requested whole.
    EXPECT_EQ(tlsf_malloc(control, tlsf::blockSizeLimit), nullptr);
    EXPECT_EQ(tlsf_malloc(control, tlsf::blockSizeMax + 1), nullptr);

    // Rounding a request near the limit up to the next list must not run off the table.
    EXPECT_EQ(tlsf_malloc(control, tlsf::blockSizeMax), nullptr);

    // An ordinary request must still be cut from the huge block, and freeing it must leave the
    // heap consistent.
    auto* p = tlsf_malloc(control, 1000);
    ASSERT_NE(p, nullptr);
    tlsf_free(control, p);
    EXPECT_EQ(tlsf_check(control), 0);

    munmap(memory, bytes);
}

TEST_F(TlsfTest, requestsAreRoundedUpToEightBytesAndTheMinimumPayload)
{
    struct Case
    {
        std::size_t request, payload;
    };

    // Up to 24 the minimum applies, above it the next multiple of 8: 25 becomes 32 and 4097
    // becomes 4104.
    for (auto c : {Case{1, 24}, Case{13, 24}, Case{24, 24}, Case{25, 32}, Case{33, 40}, Case{100, 104},
                   Case{255, 256}, Case{256, 256}, Case{4097, 4104}})
    {
        // Each block is freed before the next request, so each case starts from one whole free
        // block and is cut to its exact size.
        auto* p = tlsf_malloc(control, c.request);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(tlsf_block_size(p), c.payload) << "request " << c.request;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 8, 0u);
        tlsf_free(control, p);
    }

    EXPECT_EQ(tlsf_block_size(nullptr), 0u);
}

// Good fit searches only lists whose every block is large enough, so a lone free
// block of 5000 bytes (list 4992 to 5119) serves requests up to 4992 only.
TEST(TlsfGoodFit, aLoneFreeBlockServesRequestsUpToItsListsLowerBound)
{
    Arena arena(tlsf::poolOverhead + 5000);
    auto* control = tlsf_create(arena.data(), arena.size);
    ASSERT_NE(control, nullptr);

    // The lists here are 128 bytes wide. A request for 5000 starts at the list from 5120, past the
    // free block, and 4993 is first rounded up to 5000.
    EXPECT_EQ(tlsf_malloc(control, 5000), nullptr);
    EXPECT_EQ(tlsf_malloc(control, 4993), nullptr);
    auto* p = tlsf_malloc(control, 4992);
    ASSERT_NE(p, nullptr);
    // The 8 bytes left over cannot form a block, so the caller gets all 5000.
    EXPECT_EQ(tlsf_block_size(p), 5000u);
}

// Pins the class mapping: small sizes (below 256) have exact lists 8 bytes apart;
// above, each power of two splits into 32 lists and a search starts one list up.
TEST(TlsfGoodFit, theLargestRequestALoneBlockServesFollowsItsSizeClass)
{
    struct Case
    {
        std::size_t block, largestRequest;
    };

    // Block 520 lies in the list from 512 to 527, so 512 is the most it can serve. From 65536 the
    // lists are 2048 wide: 67576 still belongs to the first and serves 65536, while 67584 starts
    // the second and serves itself.
    for (auto c :
         {Case{24, 24}, Case{248, 248}, Case{256, 256}, Case{264, 264}, Case{520, 512}, Case{5000, 4992},
          Case{65536, 65536}, Case{65544, 65536}, Case{67576, 65536}, Case{67584, 67584}})
    {
        Arena arena(tlsf::poolOverhead + c.block);
        auto* control = tlsf_create(arena.data(), arena.size);
        ASSERT_NE(control, nullptr);

        // Goes down from the block's own size in steps of 8. A failed request changes nothing, so
        // one arena serves the whole search and the first success is the largest request possible.
        auto request = c.block;
        while (request > 0 && tlsf_malloc(control, request) == nullptr)
            request -= 8;

        EXPECT_EQ(request, c.largestRequest) << "block " << c.block;
    }
}

TEST_F(TlsfTest, zeroAndTooLargeRequestsFailWithoutTouchingThePool)
{
    auto before = blocksOf(control);

    EXPECT_EQ(tlsf_malloc(control, 0), nullptr);
    EXPECT_EQ(tlsf_malloc(control, tlsf::blockSizeLimit), nullptr);
    // Rounding SIZE_MAX up to a multiple of 8 would wrap to 0, so it must be refused and not
    // mistaken for a small request.
    EXPECT_EQ(tlsf_malloc(control, SIZE_MAX), nullptr);
    EXPECT_EQ(tlsf_malloc(control, usable + 8), nullptr);

    EXPECT_EQ(blocksOf(control), before);
}

TEST_F(TlsfTest, aRequestLargerThanTheLargestFreeBlockFailsAndTheNextSmallerFits)
{
    auto* p = tlsf_malloc(control, usable);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(tlsf_block_size(p), usable);
    // The first request took the only block, so there is nothing left to split.
    EXPECT_EQ(tlsf_malloc(control, 8), nullptr);
    tlsf_free(control, p);

    EXPECT_EQ(tlsf_malloc(control, usable + 8), nullptr);
    EXPECT_NE(tlsf_malloc(control, usable), nullptr);
}

TEST_F(TlsfTest, exhaustionLeavesEveryBlockIntactAndFreeingAllRestoresOneBlock)
{
    std::vector<void*> blocks;
    while (auto* p = tlsf_malloc(control, 100))
    {
        // Fills each block with its own index modulo 256, so a neighbour's write or an overlap
        // shows up in the check below.
        std::memset(p, static_cast<int>(blocks.size() & 0xff), 100);
        blocks.push_back(p);
    }

    // 65536 / 112 gives 585 blocks. The last is cut from a free block of 128 bytes; the 24 left
    // over are below the split threshold, so they stay with it.
    EXPECT_EQ(blocks.size(), usable / (104 + 8));
    EXPECT_EQ(tlsf_check(control), 0);

    for (std::size_t i = 0; i < blocks.size(); ++i)
        EXPECT_EQ(static_cast<unsigned char*>(blocks[i])[99], i & 0xff);

    // Freeing every second block first leaves each one between used neighbours, so nothing can
    // merge. The second pass then has to join blocks on both sides.
    for (std::size_t i = 0; i < blocks.size(); i += 2)
        tlsf_free(control, blocks[i]);
    for (std::size_t i = 1; i < blocks.size(); i += 2)
        tlsf_free(control, blocks[i]);

    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST_F(TlsfTest, freeingThreeAdjacentBlocksInAnyOrderLeavesOneMergedBlock)
{
    // Starts sorted, so next_permutation goes through all six orders before it returns false.
    std::vector<int> order{0, 1, 2};
    do
    {
        auto* before = tlsf_malloc(control, 64);
        // A braced list is evaluated from left to right, so the three blocks lie in memory in this
        // order. The blocks before and after keep them apart from other free space.
        void* three[] = {tlsf_malloc(control, 40), tlsf_malloc(control, 200), tlsf_malloc(control, 1000)};
        auto* after = tlsf_malloc(control, 64);
        ASSERT_TRUE(before && three[0] && three[1] && three[2] && after);

        for (auto i : order)
            tlsf_free(control, three[i]);

        auto blocks = blocksOf(control);
        ASSERT_EQ(blocks.size(), 4u);
        // Merging three blocks gains two headers: 40 + 200 + 1000 + 16 = 1256 bytes, starting at
        // the first block's address.
        EXPECT_EQ(blocks[1], (BlockInfo{three[0], 40 + 200 + 1000 + 16, false}));
        EXPECT_TRUE(blocks[0].used && blocks[2].used);
        EXPECT_EQ(tlsf_check(control), 0);

        tlsf_free(control, before);
        tlsf_free(control, after);
        // The pool must be whole again here, because the next round relies on the same layout.
        ASSERT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
    } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(TlsfTest, freeingNextToAFreeNeighbourMergesBothWays)
{
    auto* a = tlsf_malloc(control, 100);
    auto* b = tlsf_malloc(control, 100);
    auto* c = tlsf_malloc(control, 100);
    auto* d = tlsf_malloc(control, 100);
    ASSERT_TRUE(a && b && c && d);

    tlsf_free(control, a);
    tlsf_free(control, c);
    // The blocks a and c, and the rest of the pool behind d.
    EXPECT_EQ(freeSizesOf(control).size(), 3u);

    tlsf_free(control, b);
    auto sizes = freeSizesOf(control);
    ASSERT_EQ(sizes.size(), 2u);
    // Freeing b joins a, b and c and takes in two headers: 312 + 16 = 328. Block d is still used
    // and keeps them apart from the rest.
    EXPECT_EQ(sizes[0], 3 * 104 + 16u);
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST_F(TlsfTest, shrinkingKeepsTheAddressAndATailBelowTheSplitThresholdStaysWithTheBlock)
{
    struct Case
    {
        std::size_t from, to, payload;
    };

    // A tail can be split off only if it holds a header and a minimum block, 32 bytes in all.
    // Going to 176 leaves 24, so the block keeps its 200. 169 is rounded to 176 and behaves the
    // same. 168 leaves exactly 32 and is split.
    for (auto c : {Case{200, 176, 200}, Case{200, 169, 200}, Case{200, 168, 168}, Case{200, 1, 24}})
    {
        auto* p = tlsf_malloc(control, c.from);
        // A used block behind p, so the tail that is cut off cannot merge into the large free
        // block.
        auto* guard = tlsf_malloc(control, 8);
        ASSERT_TRUE(p && guard);

        EXPECT_EQ(tlsf_realloc(control, p, c.to), p);
        EXPECT_EQ(tlsf_block_size(p), c.payload) << c.from << " to " << c.to;
        EXPECT_EQ(tlsf_check(control), 0);

        tlsf_free(control, p);
        tlsf_free(control, guard);
        ASSERT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
    }
}

TEST_F(TlsfTest, growingIntoAFreeSuccessorKeepsTheAddress)
{
    auto* p = tlsf_malloc(control, 100);
    auto* next = tlsf_malloc(control, 300);
    auto* guard = tlsf_malloc(control, 8);
    std::memset(p, 0x5a, 100);
    tlsf_free(control, next);

    // The block and its freed successor give 104 + 8 + 304 = 416 bytes, enough for 350 without
    // moving. The guard ends the free space there, so growth cannot reach any further.
    auto* grown = tlsf_realloc(control, p, 350);
    EXPECT_EQ(grown, p);
    EXPECT_GE(tlsf_block_size(grown), 350u);
    EXPECT_EQ(static_cast<unsigned char*>(grown)[99], 0x5a);
    EXPECT_EQ(tlsf_check(control), 0);

    tlsf_free(control, grown);
    tlsf_free(control, guard);
    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
}

TEST_F(TlsfTest, growingPastAUsedSuccessorMovesTheBlockAndKeepsItsBytes)
{
    auto* p = tlsf_malloc(control, 100);
    auto* guard = tlsf_malloc(control, 8);
    ASSERT_NE(guard, nullptr);
    // Writes the full payload of 104, not just the 100 requested, since a move has to carry over
    // the rounded-up bytes too.
    for (int i = 0; i < 104; ++i)
        static_cast<unsigned char*>(p)[i] = static_cast<unsigned char>(i);

    // The used guard blocks growth in place, so a new block is taken, the bytes are copied and the
    // old block is freed.
    auto* moved = tlsf_realloc(control, p, 1000);
    ASSERT_NE(moved, nullptr);
    EXPECT_NE(moved, p);
    for (int i = 0; i < 104; ++i)
        ASSERT_EQ(static_cast<unsigned char*>(moved)[i], i);

    // The old block went back to the pool.
    EXPECT_EQ(tlsf_malloc(control, 100), p);
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST_F(TlsfTest, aFailedReallocationLeavesTheOldBlockValidAndUnchanged)
{
    auto* p = tlsf_malloc(control, 100);
    auto* guard = tlsf_malloc(control, 8);
    std::memset(p, 0x33, 100);
    auto before = blocksOf(control);

    // The first size is a valid request that finds no room while p and guard are held; the other
    // two exceed the size limit, and SIZE_MAX would wrap when rounded.
    for (std::size_t request : {usable, tlsf::blockSizeLimit, SIZE_MAX})
    {
        EXPECT_EQ(tlsf_realloc(control, p, request), nullptr) << request;
        // Equal lists mean that no block was split, merged or moved on the way to the failure.
        EXPECT_EQ(blocksOf(control), before);
        EXPECT_EQ(tlsf_block_size(p), 104u);
        EXPECT_EQ(static_cast<unsigned char*>(p)[99], 0x33);
    }

    tlsf_free(control, p);
    tlsf_free(control, guard);
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST_F(TlsfTest, reallocationOfNullAllocatesAndToZeroFrees)
{
    auto* p = tlsf_realloc(control, nullptr, 50);
    ASSERT_NE(p, nullptr);
    // 50 rounded up to a multiple of 8.
    EXPECT_EQ(tlsf_block_size(p), 56u);

    EXPECT_EQ(tlsf_realloc(control, p, 0), nullptr);
    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
}

TEST_F(TlsfTest, alignedAllocationsAreAlignedAndGiveTheirLeadingGapBack)
{
    std::vector<void*> blocks;
    // Every block has alignment 1 and 8 anyway; the larger ones can leave a gap before the aligned
    // address, which must become a free block of its own.
    for (std::size_t alignment : {1, 8, 16, 32, 64, 128, 4096})
    {
        for (std::size_t size : {1, 24, 100, 1000})
        {
            auto* p = tlsf_memalign(control, alignment, size);
            ASSERT_NE(p, nullptr) << alignment << " " << size;
            EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignment, 0u);
            EXPECT_GE(tlsf_block_size(p), size);
            EXPECT_EQ(tlsf_check(control), 0);
            // The blocks stay allocated until the end, so later requests meet a heap already
            // divided by earlier gaps.
            blocks.push_back(p);
        }
    }

    // 48 is not a power of two and is refused.
    EXPECT_EQ(tlsf_memalign(control, 48, 10), nullptr);

    for (auto* p : blocks)
        tlsf_free(control, p);
    // Only if each gap went back to the heap as a proper block can everything merge into one
    // again.
    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
}

TEST_F(TlsfTest, randomWorkKeepsTheHeapConsistentAndEveryBlocksContents)
{
    // The fixed seed repeats the same sequence on each run, so a failing step can be reproduced.
    std::mt19937 random(1234);
    // What the test knows about an allocated block: all of its size bytes should hold fill.
    struct Live
    {
        void* p;
        std::size_t size;
        unsigned char fill;
    };
    std::vector<Live> live;

    auto verify = [](const Live& block)
    {
        auto* bytes = static_cast<unsigned char*>(block.p);
        return std::all_of(bytes, bytes + block.size, [&](unsigned char b) { return b == block.fill; });
    };

    for (int step = 0; step < 4000; ++step)
    {
        // 0 frees, 1 reallocates, 2 allocates and 3 allocates with an alignment. While nothing is
        // live, 0 and 1 allocate as well.
        auto action = random() % 4;
        auto size = std::size_t(1) + random() % 2000;
        auto fill = static_cast<unsigned char>(step);

        if (action == 0 && !live.empty())
        {
            auto index = random() % live.size();
            ASSERT_TRUE(verify(live[index]));
            tlsf_free(control, live[index].p);
            live.erase(live.begin() + static_cast<std::ptrdiff_t>(index));
        }
        else if (action == 1 && !live.empty())
        {
            auto& block = live[random() % live.size()];
            ASSERT_TRUE(verify(block));
            if (auto* p = tlsf_realloc(control, block.p, size))
            {
                block.p = p;
                // Only the bytes common to the old and new size are kept by a reallocation. They
                // are checked against the old fill first, and then the whole block gets the new
                // one.
                block.size = std::min(block.size, size);
                ASSERT_TRUE(verify(block));
                std::memset(p, fill, size);
                block = {p, size, fill};
            }
            else
            {
                // Null means the old block is still valid, so its entry stays in the list
                // unchanged.
                ASSERT_TRUE(verify(block));
            }
        }
        else
        {
            // A power of two from 1 to 128.
            auto alignment = std::size_t(1) << (random() % 8);
            auto* p = action == 3 ? tlsf_memalign(control, alignment, size) : tlsf_malloc(control, size);
            // A full pool is a normal outcome here, and the step then changes nothing.
            if (p != nullptr)
            {
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % (action == 3 ? alignment : 8), 0u);
                std::memset(p, fill, size);
                live.push_back({p, size, fill});
            }
        }

        // Checking after every step reports the damage at the step that caused it.
        ASSERT_EQ(tlsf_check(control), 0) << "step " << step;
    }

    for (auto& block : live)
    {
        EXPECT_TRUE(verify(block));
        tlsf_free(control, block.p);
    }
    EXPECT_EQ(freeSizesOf(control), std::vector<std::size_t>{usable});
}

TEST_F(TlsfTest, theCheckFindsABlockWhoseFlagsWereOverwritten)
{
    auto* a = tlsf_malloc(control, 100);
    auto* b = tlsf_malloc(control, 100);
    ASSERT_TRUE(a && b);
    ASSERT_EQ(tlsf_check(control), 0);

    // Mark b free behind the allocator's back.
    auto* sizeWord = reinterpret_cast<std::size_t*>(static_cast<char*>(b) - sizeof(std::size_t));
    *sizeWord |= 1;
    // Sizes are multiples of 8, which leaves the low bits of the size word for flags, and bit 0
    // marks a block as free. Now b claims to be free although it was never released through
    // tlsf_free, and the check must report that.
    EXPECT_GT(tlsf_check(control), 0);
    *sizeWord &= ~std::size_t(1);
    EXPECT_EQ(tlsf_check(control), 0);
}

TEST_F(TlsfTest, theDefaultWalkerPrintsEveryBlock)
{
    auto* p = tlsf_malloc(control, 40);
    ASSERT_NE(p, nullptr);

    testing::internal::CaptureStdout();
    // A null walker selects the built-in one, which prints to standard output.
    tlsf_walk_heap(control, nullptr, nullptr);
    auto output = testing::internal::GetCapturedStdout();

    char expected[64];
    // The size is printed in hexadecimal, so the payload of 40 bytes appears as 28. The address in
    // brackets is the start of the block, 16 bytes before the payload.
    std::snprintf(expected, sizeof(expected), "\t%p used size: 28 (%p)\n", p,
                  static_cast<void*>(static_cast<char*>(p) - 16));
    // Searching backwards from position 0 can match only at the start, so the used block must be
    // the first line.
    EXPECT_EQ(output.rfind(expected, 0), 0u) << output;
    EXPECT_NE(output.find(" free size: "), std::string::npos);
}

} // namespace
