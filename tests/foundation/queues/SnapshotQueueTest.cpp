/*
 * Tests a queue that hands heap payloads from one producer to one consumer, which reads its
 * current payload in place until it takes a newer one. The consumer can take payloads one by one
 * or jump to the newest, and the producer side frees those it has passed. With the replacing post,
 * the producer also takes back what the consumer has not claimed and lets the new payload adopt
 * its content. Payloads that count deaths, carry a checksum or list what they adopted make
 * lifetime, tearing and merging visible. Some tests step through both roles on one thread, others
 * run them in parallel.
 */
#include "foundation/queues/SnapshotQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace
{

/** A payload that counts its deaths. */
struct Counted
{
    // Points at a counter of the test, which must outlive the queue because payloads are also
    // destroyed along with it.
    explicit Counted(int* deaths) : deaths(deaths) {}
    ~Counted() { ++*deaths; }
    int* deaths;
};

// A payload that carries the payloads adopted from those taken back before it.
struct Edit
{
    explicit Edit(int n) : number(n) {}

    int number;
    std::vector<int> adopted;
};

// The callback records the number taken back and then everything that one had adopted, so the list
// runs from newest to oldest. With 1, 2 and 3 posted untaken, 2 adopts {1} and 3 adopts {2, 1}.
void postEdit(SnapshotQueue<Edit>& queue, int number)
{
    queue.postReplacingUntaken(std::make_unique<Edit>(number),
                               [](Edit& takenBack, Edit& replacement)
                               {
                                   replacement.adopted.push_back(takenBack.number);
                                   replacement.adopted.insert(replacement.adopted.end(),
                                                              takenBack.adopted.begin(),
                                                              takenBack.adopted.end());
                               });
}

// A payload whose check turns wrong once it is destroyed.
struct Numbered
{
    // For 3 the check is 22. The -1 written on destruction fits no whole number, so a payload read
    // after its death counts as torn.
    explicit Numbered(int n) : number(n), check(n * 7 + 1) {}
    ~Numbered() { check = -1; }
    int number, check;
};

// Written by the consumer thread alone and read after the join. lastSeen starts below 0, so the
// first payload is not counted as a step backwards.
struct ConsumerRun
{
    int lastSeen = -1, torn = 0, backwards = 0;
};

constexpr int numbersPosted = 20000;

// The producer posts 0 .. numbersPosted - 1 through post while a consumer on another
// thread takes the newest until the producer is done and nothing is pending.
ConsumerRun runConsumerAgainst(SnapshotQueue<Numbered>& queue,
                               const std::function<void(std::unique_ptr<Numbered>)>& post)
{
    std::atomic<bool> producing{true};
    ConsumerRun run;

    std::thread consumer(
        [&]
        {
            // producing turns false only after the last post, so a consumer that sees it false
            // still finds that payload through hasPending. Without the second condition lastSeen
            // could stop short of the final number.
            while (producing.load() || queue.hasPending())
            {
                // Null means nothing new has arrived, and the loop simply tries again.
                if (auto* payload = queue.takeNewest())
                {
                    run.torn += payload->check != payload->number * 7 + 1 ? 1 : 0;
                    // Gaps are fine, since taking the newest skips payloads. Only a smaller number
                    // than the one before is an error.
                    run.backwards += payload->number < run.lastSeen ? 1 : 0;
                    run.lastSeen = payload->number;
                }
            }
        });

    for (int i = 0; i < numbersPosted; ++i)
        post(std::make_unique<Numbered>(i));

    producing.store(false);
    consumer.join();
    return run;
}

} // namespace

TEST(SnapshotQueue, TakingOneAtATimeGivesEveryPayloadOnceInPostingOrderWhileTheProducerPosts)
{
    SnapshotQueue<int> list;
    // Before the first take there is no current payload, even once something has been posted.
    EXPECT_EQ(list.getCurrent(), nullptr);
    EXPECT_EQ(list.peekNext(), nullptr);

    constexpr int posts = 20000;
    // The consumer alone uses expected and inOrder until the join, so they need no atomics.
    int expected = 0;
    bool inOrder = true;

    std::thread consumer(
        [&]
        {
            while (expected < posts)
                if (auto* payload = list.takeNext())
                {
                    // The taken payload and getCurrent must show the same number, as a take also
                    // moves the current position.
                    inOrder = inOrder && *payload == expected && *list.getCurrent() == expected;
                    ++expected;
                }
        });

    for (int i = 0; i < posts; ++i)
        list.post(std::make_unique<int>(i));
    consumer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(list.takeNext(), nullptr);
    EXPECT_EQ(*list.getCurrent(), posts - 1) << "the payload taken last stays readable";
}

TEST(SnapshotQueue, theConsumersPayloadLivesUntilItTakesANewerOneAndPassedOnesAreFreedByTheProducer)
{
    int deaths = 0;
    {
        // The inner scope lets the queue's own destruction be counted as well.
        SnapshotQueue<Counted> queue;
        EXPECT_EQ(queue.takeNewest(), nullptr);

        queue.post(std::make_unique<Counted>(&deaths));
        auto* first = queue.takeNewest();
        ASSERT_NE(first, nullptr);

        queue.post(std::make_unique<Counted>(&deaths));
        queue.post(std::make_unique<Counted>(&deaths));
        EXPECT_EQ(deaths, 0);
        EXPECT_TRUE(queue.hasPending());

        // This jumps over the second payload. Neither it nor the first dies yet, because taking
        // does not free.
        auto* newest = queue.takeNewest();
        EXPECT_NE(newest, first);
        EXPECT_EQ(newest, queue.getNewestPosted());
        EXPECT_EQ(deaths, 0);

        // The first and second are behind the consumer now and go, while the third is in use and
        // stays.
        queue.freePassed();
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(queue.getCurrent(), newest);

        int taken = 0;
        queue.post(std::make_unique<Counted>(&deaths));
        queue.post(std::make_unique<Counted>(&deaths));
        // Visits the fourth and fifth in turn. The third, fourth and fifth die with the queue at
        // the latest, which brings the deaths to 5.
        queue.takeEach([&](Counted&) { ++taken; });
        EXPECT_EQ(taken, 2);
        EXPECT_FALSE(queue.hasPending());
    }
    EXPECT_EQ(deaths, 5);
}

TEST(SnapshotQueue, aConsumerOnAnotherThreadSeesEveryPayloadWholeAndInOrder)
{
    SnapshotQueue<Numbered> queue;
    const auto run = runConsumerAgainst(queue, [&](auto payload) { queue.post(std::move(payload)); });

    EXPECT_EQ(run.torn, 0);
    EXPECT_EQ(run.backwards, 0);
    EXPECT_EQ(run.lastSeen, numbersPosted - 1);
}

TEST(SnapshotQueue, PostsWhileTheConsumerDoesNotRunKeepOnePendingPayloadThatAdoptsTheOnesTakenBack)
{
    SnapshotQueue<Edit> queue;
    postEdit(queue, 0);
    EXPECT_TRUE(queue.getNewestPosted()->adopted.empty()) << "nothing to take back from an empty queue";
    ASSERT_EQ(queue.takeNewest()->number, 0);

    // Payload 0 is in use throughout. 2 replaces 1 and 3 replaces 2, so only 0 and 3 remain alive.
    for (int number = 1; number <= 3; ++number)
        postEdit(queue, number);

    EXPECT_EQ(queue.getNumAlive(), 2) << "the one in use and one pending";
    EXPECT_EQ(queue.getCurrent()->number, 0) << "the payload in use is never taken back";
    EXPECT_EQ(queue.getNewestPosted()->adopted, (std::vector<int>{2, 1}));

    auto* taken = queue.takeNewest();
    EXPECT_EQ(taken->number, 3);
    // 3 has been claimed, so 4 has nothing to adopt. The consumer has moved past 0, which this
    // post frees, leaving 3 and 4.
    postEdit(queue, 4);
    EXPECT_TRUE(queue.getNewestPosted()->adopted.empty()) << "a claimed payload is not taken back";
    EXPECT_EQ(queue.getNumAlive(), 2) << "the passed one was freed";
    EXPECT_EQ(queue.takeNext()->number, 4);
    EXPECT_FALSE(queue.hasPending());
}

TEST(SnapshotQueue, AConsumerOnAnotherThreadNeverSeesAPayloadThatWasTakenBack)
{
    SnapshotQueue<Numbered> queue;
    // Nothing is merged here. What counts is that a payload the producer withdraws is never one
    // the consumer is reading, which would show up as torn.
    const auto run =
        runConsumerAgainst(queue, [&](auto payload)
                           { queue.postReplacingUntaken(std::move(payload), [](Numbered&, Numbered&) {}); });

    EXPECT_EQ(run.torn, 0);
    EXPECT_EQ(run.backwards, 0);
    EXPECT_EQ(run.lastSeen, numbersPosted - 1);
    // The consumer has been joined, so its position is final and all but its current payload can
    // go.
    queue.freePassed();
    EXPECT_EQ(queue.getNumAlive(), 1) << "nothing is left behind but the payload in use";
}
