#include "PatchFixture.h"

#include "patch/operators/OperatorFactoryImpl.h"
#include "patch/operators/OperatorMemory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

using patch::OperatorMemory;

namespace operatormemorytest
{

constexpr std::size_t line = OperatorMemory::lineBytes;

std::uintptr_t addressOf(const void* block)
{
    return reinterpret_cast<std::uintptr_t>(block);
}

char* bytesOf(void* block)
{
    return static_cast<char*>(block);
}

} // namespace operatormemorytest

using namespace operatormemorytest;

TEST(OperatorMemory, BlocksMadeInARowLieInARowEachWholeCacheLinesOnALine)
{
    struct Case
    {
        std::size_t bytes;
        std::size_t blockBytes;
    };
    const Case cases[] = {{1, 64}, {64, 64}, {65, 128}, {400, 448}, {576, 576}, {0, 64}, {8192, 8192}};

    OperatorMemory memory;
    std::vector<void*> blocks;
    for (const auto& c : cases)
        blocks.push_back(memory.allocate(c.bytes));

    for (std::size_t i = 0; i < blocks.size(); ++i)
    {
        EXPECT_EQ(addressOf(blocks[i]) % line, 0u) << cases[i].bytes;
        if (i + 1 < blocks.size())
        {
            EXPECT_EQ(bytesOf(blocks[i]) + cases[i].blockBytes, bytesOf(blocks[i + 1])) << cases[i].bytes;
        }
    }

    for (std::size_t i = 0; i < blocks.size(); ++i)
        memory.deallocate(blocks[i], cases[i].bytes);
}

TEST(OperatorMemory, AFreedBlockServesTheNextRequestOfItsSizeAndNoOther)
{
    OperatorMemory memory;
    auto* first = memory.allocate(400);
    auto* second = memory.allocate(400);
    memory.deallocate(first, 400);

    auto* smaller = memory.allocate(100);
    EXPECT_EQ(smaller, bytesOf(second) + 448);

    // 420 bytes round to the same seven lines as 400.
    EXPECT_EQ(memory.allocate(420), first);
    EXPECT_EQ(memory.allocate(400), bytesOf(smaller) + 128);
}

TEST(OperatorMemory, LargeBlocksAndStricterAlignmentsComeFromTheGeneralHeapAndLeaveTheRowAlone)
{
    OperatorMemory memory;
    auto* before = memory.allocate(100);

    const std::size_t large = OperatorMemory::largestBlock + 1;
    auto* big = memory.allocate(large);
    auto* strict = memory.allocate(64, 256);
    EXPECT_EQ(addressOf(strict) % 256, 0u);

    auto* after = memory.allocate(100);
    EXPECT_EQ(after, bytesOf(before) + 128);

    // Given back to the general heap as they came: the address sanitizer checks the pairing.
    memory.deallocate(big, large);
    memory.deallocate(strict, 64, 256);
    memory.deallocate(nullptr, 100);
    EXPECT_EQ(memory.allocate(100), bytesOf(after) + 128);
}

TEST(OperatorMemory, TheEndOfAChunkTooSmallForARequestServesALaterSmallerOne)
{
    OperatorMemory memory;
    const std::size_t block = OperatorMemory::largestBlock;
    const int wholeBlocks = static_cast<int>(OperatorMemory::chunkBytes / block) - 1;
    for (int i = 0; i < wholeBlocks; ++i)
        memory.allocate(block);

    // Half a block is left of the chunk after this one; the next whole block needs a new chunk.
    auto* lastInChunk = memory.allocate(block / 2);
    auto* inNewChunk = memory.allocate(block);
    EXPECT_NE(inNewChunk, bytesOf(lastInChunk) + block / 2);

    EXPECT_EQ(memory.allocate(block / 2), bytesOf(lastInChunk) + block / 2);
    EXPECT_EQ(memory.allocate(64), bytesOf(inNewChunk) + block);
}

TEST(OperatorMemory, ThreadsTakingAndGivingBackAtOnceNeverShareABlock)
{
    OperatorMemory memory;
    constexpr int threads = 4, blocksEach = 300;
    std::vector<std::vector<void*>> held(threads);

    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back(
            [&memory, &mine = held[static_cast<std::size_t>(t)], t]
            {
                std::mt19937 random(static_cast<unsigned>(t));
                for (int i = 0; i < blocksEach; ++i)
                {
                    mine.push_back(memory.allocate(200));
                    // Every third block goes back at once, for another thread to take.
                    if (random() % 3 == 0)
                    {
                        memory.deallocate(mine.back(), 200);
                        mine.pop_back();
                    }
                }
            });
    for (auto& worker : workers)
        worker.join();

    std::set<void*> distinct;
    std::size_t total = 0;
    for (const auto& mine : held)
    {
        distinct.insert(mine.begin(), mine.end());
        total += mine.size();
    }
    EXPECT_EQ(distinct.size(), total);

    for (const auto& mine : held)
        for (auto* block : mine)
            memory.deallocate(block, 200);
}

using OperatorsInMemory = patchtest::FactoryFixture;

TEST_F(OperatorsInMemory, OperatorsOfTheFactoryAreMadeOnCacheLinesOfTheirOwn)
{
    OperatorFactoryImpl factoryImpl(services);

    // "add" (aligned to a line itself) and generic operations of other shapes.
    std::vector<std::unique_ptr<Operator>> made;
    for (int round = 0; round < 4; ++round)
        for (int type : {21, 141, 142, 266, 285})
        {
            made.push_back(factoryImpl.createOperator(static_cast<int>(made.size()) + 1, 1, type, nullptr));
            ASSERT_NE(made.back(), nullptr) << type;
        }

    // The general heap aligns to 16 bytes: two dozen operators all on a line's start come from here.
    for (const auto& op : made)
        EXPECT_EQ(addressOf(op.get()) % line, 0u) << op->getType();
}

namespace operatormemorytest
{

/** Makes three outlets of its own. */
class ThreeOutlets : public patchtest::PlainOp
{
public:
    ThreeOutlets(int id, const CommonOpObjs& common) : PlainOp(id, id, 1, nullptr, common)
    {
        for (int index = 0; index < 3; ++index)
            createOutlet(index);
    }
};

} // namespace operatormemorytest

TEST_F(OperatorsInMemory, TheOutletsAnOperatorMakesAreMadeThereToo)
{
    for (int id = 1; id <= 8; ++id)
    {
        const auto op = std::make_unique<ThreeOutlets>(id, common);
        ASSERT_EQ(op->getNumOutlets(), 3);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(addressOf(op->getOutlet(k)) % line, 0u) << k;
    }
}

namespace operatormemorytest
{

/** Aligns a field to a cache line, as the generic operations do, and throws from its constructor
    while `throws` is set, once it has noted where it was made. */
class AlignedThrower : public patchtest::PlainOp
{
public:
    AlignedThrower(const CommonOpObjs& common, bool throws) : PlainOp(1, 1, 1, nullptr, common)
    {
        madeAt = this;
        if (throws)
            throw std::runtime_error("refused");
    }

    static inline const void* madeAt = nullptr;
    alignas(64) std::int64_t lineOfItsOwn = 0;
};

} // namespace operatormemorytest

TEST_F(OperatorsInMemory, AnOperatorAlignedToALineWhoseMakingThrowsGivesItsBlockBack)
{
    EXPECT_THROW(std::make_unique<AlignedThrower>(common, true), std::runtime_error);
    const auto* refused = AlignedThrower::madeAt;

    const auto made = std::make_unique<AlignedThrower>(common, false);
    EXPECT_EQ(addressOf(made.get()) % line, 0u);
    // The block the refused one was made in is the first the next one of its size is given; the
    // general heap serving them under the address sanitizer, its leak checker tells instead.
    if constexpr (OperatorMemory::objectsInChunks)
    {
        EXPECT_EQ(made.get(), refused);
    }
}
