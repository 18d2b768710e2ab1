/*
 * Tests the position counter of a ring buffer with several writers and one reader; the records
 * themselves live in an array of the caller. A writer calls reserve(), fills the slots that
 * slotOf() names, then calls commit(), which makes the run visible once the earlier runs are
 * committed. The reader checks isEmpty() or hasAvailable(), reads at getReadPosition() and only
 * then calls advanceRead(), which frees the slots for reuse. Positions keep growing, and only the
 * slot wraps at the capacity.
 */
#include "foundation/queues/FifoIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

namespace
{

using Position = FifoIndex::Position;

constexpr Position twoTo31 = Position{1} << 31;
// The shift is done in Position, not in int, where a shift by 32 would be undefined.
constexpr Position twoTo32 = Position{1} << 32;

TEST(FifoIndex, ANewIndexIsEmptyAndShowsWhatWasCommitted)
{
    FifoIndex index(8);
    EXPECT_TRUE(index.isEmpty());

    const auto start = index.reserve(2);
    EXPECT_EQ(start, 0);
    EXPECT_TRUE(index.isEmpty()) << "reserved but not committed";

    // commit() returns the position just before the run, here 0 - 1, so this -1 is no failure
    // code.
    EXPECT_EQ(index.commit(start, 2), -1);
    EXPECT_FALSE(index.isEmpty());
    EXPECT_TRUE(index.hasAvailable(2));
    EXPECT_FALSE(index.hasAvailable(3));
}

// Each step either reserves (count, expected start or -1) or lets the reader
// advance (count) after committing everything reserved so far.
struct Step
{
    enum Kind
    {
        reserve,
        readAndAdvance
    } kind;
    int count;
    // Compared for reserve steps only; a readAndAdvance step ignores it.
    Position expected;
};

TEST(FifoIndex, ReservationsAreRefusedExactlyWhenTheRingIsFull)
{
    // The first run fills positions 0 to 7, and reading 3 makes room for 8 to 10. Reading 8 more
    // leaves the ring empty with the reader at 11, yet a run of 9 is refused because it exceeds
    // the capacity. The run from 11 to 18 fills the ring again; a run of 0 still succeeds there
    // and returns the next position, 19, while a negative count is refused.
    const std::vector<Step> steps{
        {Step::reserve, 8, 0},   {Step::reserve, 1, -1}, {Step::readAndAdvance, 3, 0},
        {Step::reserve, 3, 8},   {Step::reserve, 1, -1}, {Step::readAndAdvance, 8, 0},
        {Step::reserve, 9, -1},  {Step::reserve, 8, 11}, {Step::reserve, 0, 19},
        {Step::reserve, -1, -1},
    };

    FifoIndex index(8);
    Position committedEnd = 0;

    for (size_t i = 0; i < steps.size(); ++i)
    {
        const auto& step = steps[i];

        if (step.kind == Step::reserve)
        {
            const auto start = index.reserve(step.count);
            EXPECT_EQ(start, step.expected) << "step " << i;

            if (start >= 0)
            {
                index.commit(start, step.count);
                committedEnd = start + step.count;
            }
        }
        else
        {
            ASSERT_TRUE(index.hasAvailable(step.count)) << "step " << i;
            index.advanceRead(step.count);
        }
    }

    // Refused reservations must not have moved anything: 11 read plus 8 available is 19, the end
    // of the last run.
    EXPECT_EQ(index.getReadPosition() + index.getNumAvailable(), committedEnd);
}

TEST(FifoIndex, ALaterRunStaysInvisibleUntilEveryEarlierRunIsCommitted)
{
    FifoIndex index(8);

    const auto first = index.reserve(4);
    const auto second = index.reserve(2);
    // These asserts return from the test on failure, so they stand before the thread starts:
    // destroying a std::thread that was not joined ends the program.
    ASSERT_EQ(first, 0);
    ASSERT_EQ(second, 4);

    std::atomic<bool> secondCommitted{false};
    std::thread secondWriter(
        [&]
        {
            index.commit(second, 2);
            secondCommitted = true;
        });

    // The second writer spins until the first run is out; meanwhile the reader sees nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(secondCommitted.load());
    EXPECT_TRUE(index.isEmpty());

    index.commit(first, 4);
    secondWriter.join();

    EXPECT_TRUE(secondCommitted.load());
    EXPECT_TRUE(index.hasAvailable(6));
    EXPECT_FALSE(index.hasAvailable(7));
}

TEST(FifoIndex, PositionsKeepGrowingPastTheCapacityAndMapOntoSlots)
{
    FifoIndex index(8);

    for (int round = 0; round < 5; ++round)
    {
        const auto start = index.reserve(3);
        EXPECT_EQ(start, round * 3);
        // The five starts 0, 3, 6, 9 and 12 fall on slots 0, 3, 6, 1 and 4.
        EXPECT_EQ(index.slotOf(start), (round * 3) % 8);
        index.commit(start, 3);
        index.advanceRead(3);
    }

    EXPECT_EQ(index.getReadPosition(), 15);
    EXPECT_TRUE(index.isEmpty());
}

// A print-heavy patch passes 2^31 positions within hours; 32-bit counters
// overflowed there (and unsigned ones at 2^32).
class FifoIndexLongRun : public testing::TestWithParam<Position>
{
};

TEST_P(FifoIndexLongRun, PositionsCrossTheOld32BitLimitsWithoutLosingTheirPlace)
{
    const int capacity = 7; // not a power of two, so no lucky wrapping hides a fault
    // Twenty rounds of 3 run from 10 below the limit to 50 above it; the limit itself is the
    // middle position of the fourth run.
    const auto origin = GetParam() - 10;
    FifoIndex index(capacity, origin);

    // -1 is no position in this test, so a slot that was not yet written cannot pass as a match.
    std::vector<Position> ring(static_cast<size_t>(capacity), -1);
    Position expected = origin;

    for (int round = 0; round < 20; ++round)
    {
        const auto start = index.reserve(3);
        ASSERT_EQ(start, origin + round * 3);

        for (int i = 0; i < 3; ++i)
            ring[static_cast<size_t>(index.slotOf(start + i))] = start + i;

        EXPECT_EQ(index.commit(start, 3), start - 1);
        ASSERT_TRUE(index.hasAvailable(3));

        EXPECT_EQ(index.reserve(5), -1) << "only 4 free positions";

        while (!index.isEmpty())
        {
            const auto p = index.getReadPosition();
            EXPECT_EQ(ring[static_cast<size_t>(index.slotOf(p))], expected);
            ++expected;
            index.advanceRead(1);
        }
    }

    EXPECT_GT(index.getReadPosition(), GetParam());
}

INSTANTIATE_TEST_SUITE_P(AroundTheLimits, FifoIndexLongRun, testing::Values(twoTo31, twoTo32));

// Several writers push records stamped with their own position; the reader
// checks that every record it sees carries the position it was read at (so no
// half-written or stale slot is ever visible), and that each writer's records
// arrive in the order it wrote them.
struct Record
{
    Position position;
    int writer;
    int sequence;
};

// Runs the writers on their own threads, with the calling thread as the only reader. The read loop
// ends when the expected number of records has been taken, so a lost record would make the test
// hang rather than fail an assertion.
void runStress(int numWriters, int recordsPerWriter, int capacity, Position origin)
{
    FifoIndex index(capacity, origin);
    std::vector<Record> ring(static_cast<size_t>(capacity));

    std::vector<std::thread> writers;

    for (int w = 0; w < numWriters; ++w)
    {
        // w is copied because the loop variable changes while the thread runs; the rest is shared
        // by reference and stays alive until the threads are joined.
        writers.emplace_back(
            [&, w]
            {
                for (int s = 0; s < recordsPerWriter;)
                {
                    const int count = 1 + (s % 3 == 0 ? 1 : 0); // runs of one and two records
                    const int n = std::min(count, recordsPerWriter - s);
                    const auto start = index.reserve(n);

                    if (start < 0)
                    {
                        // s stays as it is, so the same records are tried again and a refusal
                        // loses nothing.
                        std::this_thread::yield();
                        continue;
                    }

                    for (int i = 0; i < n; ++i)
                        ring[static_cast<size_t>(index.slotOf(start + i))] = Record{start + i, w, s + i};

                    index.commit(start, n);
                    s += n;
                }
            });
    }

    std::vector<int> nextSequence(static_cast<size_t>(numWriters), 0);
    const int total = numWriters * recordsPerWriter;
    int received = 0;
    int faults = 0;

    while (received < total)
    {
        if (index.isEmpty())
        {
            std::this_thread::yield();
            continue;
        }

        const auto p = index.getReadPosition();
        // The record is copied before advanceRead(), since after that call a writer may reserve
        // the slot and overwrite it.
        const auto record = ring[static_cast<size_t>(index.slotOf(p))];
        index.advanceRead(1);

        // The writer number is checked against its range before it serves as an index. A bad
        // record does not move the writer's sequence on, so one gap also turns that writer's later
        // records into faults.
        if (record.position != p || record.writer < 0 || record.writer >= numWriters ||
            record.sequence != nextSequence[static_cast<size_t>(record.writer)])
            ++faults;
        else
            ++nextSequence[static_cast<size_t>(record.writer)];

        ++received;
    }

    for (auto& t : writers)
        t.join();

    EXPECT_EQ(faults, 0);
    EXPECT_TRUE(index.isEmpty());
    // A refused reservation uses up no position, so the reader ends exactly total positions after
    // the origin.
    EXPECT_EQ(index.getReadPosition(), origin + total);

    for (int w = 0; w < numWriters; ++w)
        EXPECT_EQ(nextSequence[static_cast<size_t>(w)], recordsPerWriter);
}

TEST(FifoIndexStress, FourWritersAndOneReaderLoseNothingAndKeepEachWritersOrder)
{
    runStress(4, 5000, 64, 0);
}

TEST(FifoIndexStress, ManyWritersOnATinyRingKeepCommitOrderWhileWrapping)
{
    // Six writers compete for five slots, and the 12000 records go round the ring 2400 times.
    runStress(6, 2000, 5, 0);
}

TEST(FifoIndexStress, WritersCrossThe32BitLimitsTogether)
{
    // 20000 records that start 10000 below the limit put the crossing halfway through the run.
    runStress(4, 5000, 64, twoTo31 - 10000);
    runStress(4, 5000, 64, twoTo32 - 10000);
}

} // namespace
