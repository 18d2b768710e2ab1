/*
 * Checks the queue between two threads: one posts numbered payloads while the other polls, and
 * each number must arrive once and in order.
 */
#include "core/runtime/SnapshotQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(SnapshotQueue, TakingOneAtATimeGivesEveryPayloadOnceInPostingOrderWhileTheProducerPosts)
{
    SnapshotQueue<int> list;
    EXPECT_EQ(list.getCurrent(), nullptr);
    EXPECT_EQ(list.peekNext(), nullptr);

    constexpr int posts = 20000;
    int expected = 0;
    bool inOrder = true;

    std::thread consumer(
        [&]
        {
            // An empty queue gives null, so the consumer keeps polling until it has counted every
            // post.
            while (expected < posts)
                if (auto* payload = list.takeNext())
                {
                    inOrder = inOrder && *payload == expected && *list.getCurrent() == expected;
                    ++expected;
                }
        });

    for (int i = 0; i < posts; ++i)
        list.post(std::make_unique<int>(i));
    // The flag is a plain bool, so it is read only after the consumer has ended.
    consumer.join();

    EXPECT_TRUE(inOrder);
    EXPECT_EQ(list.takeNext(), nullptr);
    EXPECT_EQ(*list.getCurrent(), posts - 1) << "the payload taken last stays readable";
}
