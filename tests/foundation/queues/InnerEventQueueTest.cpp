/*
 * Tests a bounded event queue that several threads may post to while one thread dispatches. post()
 * and postAll() add events only while the queue is enabled and has room; dispatch() then empties
 * the queue and passes each event to the handler set for its kind, along with the caller's
 * CallState. The tests judge the outcome by the return values and by RecordingHandler, which keeps
 * events and context addresses in order of arrival.
 */
#include "foundation/queues/InnerEventQueue.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace dataflow
{
// The tick's call state is opaque to the queue; a stand-in is enough here.
class CallState
{
};
} // namespace dataflow

namespace
{

// Narrows kind and subCommand to one byte, so both must lie in 0 to 255. flag keeps its default
// and is set by the test that needs it.
InnerEvent makeEvent(int kind, int target, double value = 0.0, int subCommand = 0)
{
    InnerEvent e;
    e.kind = static_cast<std::uint8_t>(kind);
    e.target = target;
    e.value = value;
    e.subCommand = static_cast<std::uint8_t>(subCommand);
    return e;
}

struct RecordingHandler : events::InnerEventQueue::Handler
{
    void handleInnerEvent(const InnerEvent& event, dataflow::CallState& context) override
    {
        received.push_back(event);
        contexts.push_back(&context);

        // Calling an empty std::function throws, so the hook is checked first. It runs after the
        // recording, so an event it posts is recorded later than the one that caused it.
        if (onEvent)
            onEvent(event);
    }

    std::vector<InnerEvent> received;
    std::vector<dataflow::CallState*> contexts;
    std::function<void(const InnerEvent&)> onEvent;
};

class InnerEventQueueTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Posts made while the queue is disabled are dropped. Only kind 1 gets the handler here,
        // so a test that uses another kind has to register it.
        queue.setEnabled(true);
        queue.setHandler(1, &handler);
    }

    std::vector<int> receivedTargets() const
    {
        std::vector<int> targets;

        for (auto& e : handler.received)
            targets.push_back(e.target);

        return targets;
    }

    events::InnerEventQueue queue;
    RecordingHandler handler;
    dataflow::CallState callState;
};

TEST(InnerEvent, IsASixteenByteRecordWithItsFieldsInOrder)
{
    // value takes 8 bytes and target 4, and from offset 12 on the fields follow byte by byte, so a
    // reordered or widened field shows up here.
    EXPECT_EQ(sizeof(InnerEvent), 16u);
    EXPECT_EQ(offsetof(InnerEvent, value), 0u);
    EXPECT_EQ(offsetof(InnerEvent, target), 8u);
    EXPECT_EQ(offsetof(InnerEvent, flag), 12u);
    EXPECT_EQ(offsetof(InnerEvent, kind), 13u);
    EXPECT_EQ(offsetof(InnerEvent, subCommand), 14u);
    EXPECT_EQ(makeEvent(1, 2).reserved, 0);
}

TEST_F(InnerEventQueueTest, OneDispatchDeliversAFullQueueInOrderAndThe2049thPostIsRefused)
{
    // The capacity is 2048: each post up to there returns 1, and the next returns -1 and stores
    // nothing, as the count after the dispatch confirms.
    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(queue.post(makeEvent(1, i)), 1) << "event " << i;

    EXPECT_EQ(queue.post(makeEvent(1, 2048)), -1);

    EXPECT_TRUE(queue.dispatch(callState));
    ASSERT_EQ(handler.received.size(), 2048u);

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ(handler.received[static_cast<size_t>(i)].target, i);

    EXPECT_EQ(handler.contexts.front(), &callState);
    EXPECT_FALSE(queue.dispatch(callState)) << "nothing left for a second dispatch";
    EXPECT_NE(queue.post(makeEvent(1, 9999)), -1) << "room again after the dispatch";
}

TEST_F(InnerEventQueueTest, EventsArriveWhole)
{
    InnerEvent e = makeEvent(1, -42, 3.25, 7);
    e.flag = 1;
    queue.post(e);
    queue.dispatch(callState);

    ASSERT_EQ(handler.received.size(), 1u);
    const auto& r = handler.received[0];
    EXPECT_EQ(r.value, 3.25);
    EXPECT_EQ(r.target, -42);
    EXPECT_EQ(r.flag, 1);
    EXPECT_EQ(r.kind, 1);
    EXPECT_EQ(r.subCommand, 7);
}

struct PostAllCase
{
    int alreadyQueued;
    int batchSize;
    bool posted;
};

// The base fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class InnerEventQueuePostAll : public InnerEventQueueTest, public testing::WithParamInterface<PostAllCase>
{
};

TEST_P(InnerEventQueuePostAll, PostsTheWholeBatchOrNoneOfIt)
{
    const auto c = GetParam();

    // Target -1 marks the earlier events, so a refused batch leaves a list of -1 alone, and an
    // accepted one adds 0, 1, 2 and so on behind them.
    for (int i = 0; i < c.alreadyQueued; ++i)
        queue.post(makeEvent(1, -1));

    std::vector<InnerEvent> batch;

    for (int i = 0; i < c.batchSize; ++i)
        batch.push_back(makeEvent(1, i));

    const auto result = queue.postAll(batch);
    queue.dispatch(callState);

    std::vector<int> expected(static_cast<size_t>(c.alreadyQueued), -1);

    if (c.posted)
        for (int i = 0; i < c.batchSize; ++i)
            expected.push_back(i);
    else
        EXPECT_EQ(result, -1);

    EXPECT_EQ(receivedTargets(), expected);
}

// The capacity of 2048 decides: 2046 + 3 = 2049 is refused whole, 2045 + 3 = 2048 just fits, and
// 2049 events do not fit even an empty queue. An empty batch leaves the 5 queued events as they
// are.
INSTANTIATE_TEST_SUITE_P(Room, InnerEventQueuePostAll,
                         testing::Values(PostAllCase{2046, 3, false}, PostAllCase{2045, 3, true},
                                         PostAllCase{0, 2048, true}, PostAllCase{0, 2049, false},
                                         PostAllCase{5, 0, true}));

TEST_F(InnerEventQueueTest, AKindWithoutHandlerIsConsumedAndReachesNobody)
{
    queue.post(makeEvent(5, 1));
    // false means that no handler was called, although an event was waiting. One event with a
    // handler is enough to make the next result true.
    EXPECT_FALSE(queue.dispatch(callState));
    EXPECT_TRUE(handler.received.empty());

    queue.post(makeEvent(5, 2));
    queue.post(makeEvent(1, 3));
    EXPECT_TRUE(queue.dispatch(callState));
    EXPECT_EQ(receivedTargets(), std::vector<int>{3});
}

TEST_F(InnerEventQueueTest, AHandlerThatPostsDuringDispatchGetsItsEventInTheSameDispatch)
{
    handler.onEvent = [this](const InnerEvent& e)
    {
        // Each event posts its successor, from 0 up to 3, and the limit ends the chain. dispatch()
        // therefore has to go on until the queue is empty, not stop at the number of events it
        // began with.
        if (e.target < 3)
            queue.post(makeEvent(1, e.target + 1));
    };

    queue.post(makeEvent(1, 0));
    EXPECT_TRUE(queue.dispatch(callState));
    EXPECT_EQ(receivedTargets(), (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(InnerEventQueueTest, PostingWhileDisabledDoesNothing)
{
    queue.setEnabled(false);
    EXPECT_FALSE(queue.isEnabled());
    // The 0 for a disabled queue differs from the -1 for a full one, so a caller that retries on
    // -1 does not loop on a disabled queue.
    EXPECT_EQ(queue.post(makeEvent(1, 1)), 0);
    EXPECT_EQ(queue.postAll({makeEvent(1, 2), makeEvent(1, 3)}), 0);

    queue.setEnabled(true);
    // The refused events were not kept for later, so enabling the queue again does not bring them
    // back.
    EXPECT_FALSE(queue.dispatch(callState));
    EXPECT_TRUE(handler.received.empty());
}

TEST_F(InnerEventQueueTest, HandlersAreReplacedAndRemovedFromEveryKind)
{
    RecordingHandler other;
    // A kind has one handler at a time, so this displaces the one from SetUp(). other then
    // receives 10 and 30, and handler only 20.
    queue.setHandler(1, &other);
    queue.setHandler(3, &other);
    queue.setHandler(2, &handler);

    queue.post(makeEvent(1, 10));
    queue.post(makeEvent(2, 20));
    queue.post(makeEvent(3, 30));
    queue.dispatch(callState);

    EXPECT_EQ(other.received.size(), 2u);
    EXPECT_EQ(receivedTargets(), std::vector<int>{20});

    queue.removeHandler(&other);
    queue.post(makeEvent(1, 11));
    queue.post(makeEvent(3, 31));
    // Kind 1 does not fall back to the handler it had before, so both events reach nobody.
    EXPECT_FALSE(queue.dispatch(callState));
    EXPECT_EQ(other.received.size(), 2u);
}

TEST_F(InnerEventQueueTest, ClearDropsEverythingQueued)
{
    // The queue is filled completely, so the post after clear() can arrive only if the room was
    // given back too.
    for (int i = 0; i < 2048; ++i)
        queue.post(makeEvent(1, i));

    queue.clear();
    EXPECT_FALSE(queue.dispatch(callState));

    queue.post(makeEvent(1, 1));
    EXPECT_TRUE(queue.dispatch(callState));
}

TEST(InnerEventQueueStress, EventsFromSeveralThreadsAllArriveInEachPostersOrder)
{
    constexpr int numPosters = 4;
    constexpr int eventsPerPoster = 5000;

    events::InnerEventQueue queue;
    queue.setEnabled(true);

    RecordingHandler handler;
    queue.setHandler(2, &handler);
    // Room for all 20000 events up front keeps the vectors from reallocating during the
    // dispatches.
    handler.received.reserve(numPosters * eventsPerPoster);
    handler.contexts.reserve(numPosters * eventsPerPoster);

    std::vector<std::thread> posters;

    for (int p = 0; p < numPosters; ++p)
    {
        posters.emplace_back(
            [&queue, p]
            {
                for (int i = 0; i < eventsPerPoster;)
                {
                    // target carries the poster and value the running number. Pairs start at
                    // multiples of 10: 10 and 11 go together, 12 to 19 singly.
                    if (i % 10 == 0 && i + 2 <= eventsPerPoster)
                    {
                        // A pair that must stay together.
                        if (queue.postAll({makeEvent(2, p, i, 0), makeEvent(2, p, i + 1, 1)}) == -1)
                        {
                            // -1 means that neither half was posted, so the pair is tried again
                            // from the same i without sending a duplicate.
                            std::this_thread::yield();
                            continue;
                        }

                        i += 2;
                    }
                    else if (queue.post(makeEvent(2, p, i)) == -1)
                        std::this_thread::yield();
                    else
                        ++i;
                }
            });
    }

    dataflow::CallState callState;

    // Dispatching has to run alongside the posters: they retry while the queue is full, so joining
    // them first would never end.
    while (handler.received.size() < static_cast<size_t>(numPosters * eventsPerPoster))
        if (!queue.dispatch(callState))
            std::this_thread::yield();

    for (auto& t : posters)
        t.join();

    std::vector<int> next(numPosters, 0);
    int faults = 0;

    for (size_t k = 0; k < handler.received.size(); ++k)
    {
        const auto& e = handler.received[k];
        auto& expected = next[static_cast<size_t>(e.target)];

        if (e.value != expected)
            ++faults;

        // Single events have subCommand 0 as well, so the multiple of 10 is what marks the first
        // half of a pair.
        if (e.subCommand == 0 && static_cast<int>(e.value) % 10 == 0)
        {
            // The pair's second half follows at once.
            const bool together = k + 1 < handler.received.size() &&
                                  handler.received[k + 1].target == e.target &&
                                  handler.received[k + 1].subCommand == 1;
            faults += together ? 0 : 1;
        }

        // Going on from the event just seen counts a gap once instead of turning the poster's
        // later events into faults.
        expected = static_cast<int>(e.value) + 1;
    }

    EXPECT_EQ(faults, 0);
}

} // namespace
