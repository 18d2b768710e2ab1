/*
 * Checks that the engine's event queue loses nothing and keeps posting order when its fixed ring
 * fills and events go to an overflow store. Events carry a writer and a running number, so after
 * drainInto a gap, a repeat or a swap shows up as a wrong number. The cases cover a single thread,
 * posting without allocation, growth past the reserved room, several writers at once and batches.
 */
#include "core/runtime/EngineEventQueue.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
UgEvent numbered(int writer, int n)
{
    return UgEvent(UgEvent::noteOn).setArg1(writer).setArg2(n);
}

TEST(EngineEventQueue, EventsOverAFullRingGoToTheOverflowAndComeOutAfterItInPostingOrder)
{
    // The ring takes 8 events and 4 are reserved in the overflow. Of the 20 pushed, 12 overflow,
    // so it also has to grow.
    EngineEventQueue queue(8, 4);
    for (int n = 0; n < 20; ++n)
        queue.push(numbered(0, n));

    std::vector<UgEvent> drained;
    queue.drainInto(drained);
    ASSERT_EQ(drained.size(), 20u);
    for (int n = 0; n < 20; ++n)
        EXPECT_EQ(drained[(size_t)n].getArg2(), n);

    // While the overflow was in use later events followed it there; once
    // drained, the ring takes them again.
    queue.push(numbered(0, 20));
    drained.clear();
    queue.drainInto(drained);
    ASSERT_EQ(drained.size(), 1u);
    EXPECT_EQ(drained[0].getArg2(), 20);
}

TEST(EngineEventQueue, TheAudioThreadFillsTheReservedOverflowWithoutAllocating)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    EngineEventQueue queue(16, 64);
    std::vector<UgEvent> drained;
    // Room for the 80 drained events is made before counting starts, so the vector's own growth is
    // not measured.
    drained.reserve(100);

    HeapCounter counter;
    for (int n = 0; n < 16 + 64; ++n)
        queue.pushFromAudioThread(numbered(1, n));
    queue.drainInto(drained);
    EXPECT_EQ(counter.allocations(), 0);
    EXPECT_EQ(counter.locks(), 0);
    EXPECT_EQ(drained.size(), 80u);
}

TEST(EngineEventQueue, AFloodPastTheReservedRoomGrowsTheOverflowAndDropsNothing)
{
    EngineEventQueue queue(4, 2);
    for (int n = 0; n < 50; ++n)
        queue.pushFromAudioThread(numbered(1, n));
    for (int n = 50; n < 100; ++n)
        queue.push(numbered(1, n));
    // The ring holds 4 of the 100 events, which leaves 96 for the overflow.
    EXPECT_GE(queue.getOverflowCapacity(), 96u);

    std::vector<UgEvent> drained;
    queue.drainInto(drained);
    ASSERT_EQ(drained.size(), 100u);
    for (int n = 0; n < 100; ++n)
        EXPECT_EQ(drained[(size_t)n].getArg2(), n);
}

TEST(EngineEventQueue, ManyWritersEventsAllArriveEachWriterInItsOwnOrder)
{
    constexpr int writers = 4, perWriter = 20000;
    EngineEventQueue queue(256, 64);
    std::vector<UgEvent> drained;
    drained.reserve(writers * perWriter);

    std::atomic<int> finished{0};
    std::vector<std::thread> threads;
    for (int w = 0; w < writers; ++w)
        threads.emplace_back(
            [&, w]
            {
                for (int n = 0; n < perWriter; ++n)
                    queue.push(numbered(w, n));
                ++finished;
            });

    // Draining runs alongside the writers, so events move between ring and overflow while both are
    // in use.
    while (finished.load() < writers)
        queue.drainInto(drained);
    for (auto& t : threads)
        t.join();
    // Picks up events pushed after the loop's last drain had passed.
    queue.drainInto(drained);

    ASSERT_EQ(drained.size(), (size_t)(writers * perWriter));
    std::vector<int> next(writers, 0);
    for (const auto& e : drained)
    {
        ASSERT_EQ(e.getArg2(), next[(size_t)e.getArg1()]) << "writer " << e.getArg1();
        ++next[(size_t)e.getArg1()];
    }
}

TEST(EngineEventQueue, ABatchIsPostedWholeWhenTheRingHasRoomAndOneByOneOtherwise)
{
    EngineEventQueue queue(8, 4);
    const UgEvent batch[] = {numbered(2, 0), numbered(2, 1), numbered(2, 2), numbered(2, 3), numbered(2, 4)};
    // The first batch leaves 3 free places of 8, too few for the second, which is split between
    // ring and overflow.
    queue.pushAll(batch, 5);
    queue.pushAll(batch, 5);

    std::vector<UgEvent> drained;
    queue.drainInto(drained);
    ASSERT_EQ(drained.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(drained[(size_t)i].getArg2(), i % 5);
}
} // namespace
