/*
 * Tests a message queue that keeps each message as an 8-byte header and its payload in a ring of
 * fixed size. post() adds a message for a target id or drops it whole if it does not fit;
 * dispatch() hands the waiting messages, in posting order, to the listeners registered for their
 * ids. The RecordingListeners of a test write to one shared Log, so the order between listeners
 * shows as well. The stress test instead checks messages as they arrive from several sending
 * threads.
 */
#include "foundation/queues/MessageQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct Received
{
    std::string listener;
    int targetId;
    // Kept apart from bytes because null data and an empty text would both leave bytes empty.
    bool dataWasNull;
    std::string bytes;

    bool operator==(const Received& other) const
    {
        return listener == other.listener && targetId == other.targetId && dataWasNull == other.dataWasNull &&
               bytes == other.bytes;
    }
};

struct Log
{
    std::vector<Received> entries;
};

struct RecordingListener : ui::MessageQueue::Listener
{
    RecordingListener(std::string nameToUse, Log& logToUse) : name(std::move(nameToUse)), log(logToUse) {}

    void handleMessage(int targetId, const void* data, int length) override
    {
        // Null data is recorded as an empty string without reading the pointer. Otherwise length
        // alone decides how much is copied, so a zero byte would not end the text.
        log.entries.push_back({name, targetId, data == nullptr,
                               data != nullptr
                                   ? std::string(static_cast<const char*>(data), static_cast<size_t>(length))
                                   : std::string()});
    }

    std::string name;
    // Held by reference, so the Log has to outlive its listeners.
    Log& log;
};

void postText(ui::MessageQueue& queue, int targetId, const std::string& text)
{
    queue.post(targetId, text.data(), static_cast<int>(text.size()));
}

TEST(MessageQueue, AnEmptyMessageReachesItsListenersAsNullAndZero)
{
    Log log;
    RecordingListener a("a", log);
    ui::MessageQueue queue(8192);
    queue.addListener(5, &a);

    queue.post(5, nullptr, 0);
    queue.dispatch();

    EXPECT_EQ(log.entries, (std::vector<Received>{{"a", 5, true, ""}}));
}

struct CapacityCase
{
    int capacity;
    int length;
    bool delivered;
};

class MessageQueueCapacity : public testing::TestWithParam<CapacityCase>
{
};

TEST_P(MessageQueueCapacity, AMessageFitsAnEmptyRingOnlyWithItsEightByteHeader)
{
    const auto c = GetParam();
    Log log;
    RecordingListener a("a", log);
    ui::MessageQueue queue(c.capacity);
    queue.addListener(1, &a);

    // A negative length cannot size a string, so the payload is empty in that case while post()
    // still receives the -3.
    const std::string payload(static_cast<size_t>(std::max(0, c.length)), 'k');
    queue.post(1, payload.data(), c.length);
    queue.dispatch();

    ASSERT_EQ(log.entries.size(), c.delivered ? 1u : 0u);

    if (c.delivered)
    {
        EXPECT_EQ(log.entries[0].bytes, payload);
    }
}

// The limit counts the header: 8184 + 8 = 8192 fills the ring to its last byte and is delivered,
// while 8185 is one byte too long. The ring of 16 has the same edge at 8 and 9.
INSTANTIATE_TEST_SUITE_P(Sizes, MessageQueueCapacity,
                         testing::Values(CapacityCase{8192, 8184, true}, CapacityCase{8192, 8185, false},
                                         CapacityCase{8192, -3, false}, CapacityCase{16, 8, true},
                                         CapacityCase{16, 9, false}));

// Places the next record `offset` bytes before the end of a 64-byte ring.
class MessageQueueStraddle : public testing::TestWithParam<int>
{
};

TEST_P(MessageQueueStraddle, ARecordThatCrossesTheRingsEndIsReadBackIntact)
{
    Log log;
    RecordingListener a("a", log);
    ui::MessageQueue queue(64);
    queue.addListener(0x0BADF00D, &a);

    const int offset = GetParam();
    // The filler takes 64 - offset bytes with its header: for offset 12 that is 44 + 8 = 52, so
    // the next record starts at byte 52. Nobody listens to id 1, so the dispatch frees the space
    // without a log entry.
    postText(queue, 1, std::string(static_cast<size_t>(64 - offset - 8), '-'));
    queue.dispatch();

    const std::string text = "straddling text\0!";
    postText(queue, 0x0BADF00D, text);
    queue.dispatch();

    EXPECT_EQ(log.entries, (std::vector<Received>{{"a", 0x0BADF00D, false, text}}));
}

// 3 splits the header; 8 starts the payload at the ring's start; 12 splits the payload.
INSTANTIATE_TEST_SUITE_P(OffsetsBeforeTheEnd, MessageQueueStraddle, testing::Values(1, 3, 7, 8, 12));

TEST(MessageQueue, EveryListenerOfAnIdHearsItInRegistrationOrder)
{
    Log log;
    RecordingListener a("a", log), b("b", log);
    ui::MessageQueue queue(8192);
    queue.addListener(1, &a);
    queue.addListener(1, &b);
    queue.addListener(2, &a);

    postText(queue, 1, "one");
    postText(queue, 2, "two");
    postText(queue, 3, "nobody");
    queue.dispatch();

    // The outer order is that of the posts, the inner one that of registration; the message for id
    // 3 is consumed without an entry.
    EXPECT_EQ(log.entries, (std::vector<Received>{
                               {"a", 1, false, "one"}, {"b", 1, false, "one"}, {"a", 2, false, "two"}}));
}

TEST(MessageQueue, RemovingAListenerDropsAllItsRegistrationsAndKeepsTheOthersInOrder)
{
    Log log;
    RecordingListener a("a", log), b("b", log), c("c", log);
    ui::MessageQueue queue(8192);
    queue.addListener(1, &a);
    queue.addListener(1, &b);
    queue.addListener(2, &b);
    queue.addListener(1, &c);

    // One call takes b off both ids, so the text for id 2 has no listener left.
    queue.removeListener(&b);
    postText(queue, 1, "x");
    postText(queue, 2, "y");
    queue.dispatch();

    EXPECT_EQ(log.entries, (std::vector<Received>{{"a", 1, false, "x"}, {"c", 1, false, "x"}}));
}

TEST(MessageQueue, MessagesPostedIntoAFullRingAreLostAndLaterOnesArrive)
{
    Log log;
    RecordingListener a("a", log);
    ui::MessageQueue queue(32);
    queue.addListener(1, &a);

    postText(queue, 1, "12345678"); // 16 bytes
    postText(queue, 1, "abcdefgh"); // 16 bytes: the ring is full
    // This needs 4 + 8 = 12 bytes and none are free. The message is not kept for later, so the
    // dispatch makes room only for the posts that follow it.
    postText(queue, 1, "lost");
    queue.dispatch();
    postText(queue, 1, "after");
    queue.dispatch();

    EXPECT_EQ(log.entries,
              (std::vector<Received>{
                  {"a", 1, false, "12345678"}, {"a", 1, false, "abcdefgh"}, {"a", 1, false, "after"}}));
}

TEST(MessageQueueStress, PostsFromSeveralThreadsArriveWholeAndInEachSendersOrder)
{
    constexpr int numSenders = 4;
    constexpr int messagesPerSender = 20000;

    // A full ring drops messages, so a sender's numbers may skip, but whatever
    // arrives must be whole and in the order it was sent.
    struct Checker : ui::MessageQueue::Listener
    {
        void handleMessage(int targetId, const void* data, int length) override
        {
            const std::string text(static_cast<const char*>(data), static_cast<size_t>(length));
            const auto colon = text.find(':');
            // A text without a colon becomes -1, which is not above the starting value of last and
            // so counts as a fault.
            const int number = colon == std::string::npos ? -1 : std::stoi(text.substr(0, colon));
            auto& last = lastNumber[static_cast<size_t>(targetId)];

            // Rebuilding the text from its number exposes a damaged or mixed message: 20 must read
            // 20:zzz, since 20 % 17 = 3. The <= also catches a message that arrives twice.
            if (number <= last ||
                text != std::to_string(number) + ":" + std::string(static_cast<size_t>(number % 17), 'z'))
                ++faults;

            last = number;
            ++received;
        }

        // The parentheses matter: braces around numSenders and -1 would make a vector of those two
        // values instead of four entries of -1.
        std::vector<int> lastNumber = std::vector<int>(numSenders, -1);
        int faults = 0;
        int received = 0;
    } checker;

    // The longest message has 5 digits, a colon and 16 letters, 30 bytes with its header, so the
    // ring holds only a few and the records keep crossing its end.
    ui::MessageQueue queue(200);

    for (int s = 0; s < numSenders; ++s)
        queue.addListener(s, &checker);

    std::atomic<int> running{numSenders};
    std::vector<std::thread> senders;

    for (int s = 0; s < numSenders; ++s)
    {
        senders.emplace_back(
            [&, s]
            {
                for (int i = 0; i < messagesPerSender; ++i)
                {
                    const auto text = std::to_string(i) + ":" + std::string(static_cast<size_t>(i % 17), 'z');
                    // A dropped message is not sent again, so a sender never waits for room in the
                    // ring.
                    queue.post(s, text.data(), static_cast<int>(text.size()));

                    std::this_thread::yield();
                }

                // Counted down after the sender's last post, so zero means that no further message
                // will come.
                --running;
            });
    }

    while (running.load() > 0)
        queue.dispatch();

    for (auto& t : senders)
        t.join();

    // Collects what was posted between the loop's last dispatch() and the moment running reached
    // zero.
    queue.dispatch();

    EXPECT_EQ(checker.faults, 0);
    // Drops make the exact count unpredictable. This rules out a run in which nothing arrived and
    // zero faults would prove nothing.
    EXPECT_GT(checker.received, 0);
}

} // namespace
