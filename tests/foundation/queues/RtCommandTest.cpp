/*
 * Exercises the life of a command: posted to a queue, performed by a drain, completed by a later
 * timer tick and finally deleted by the queue. Probe commands write their id into a shared journal
 * at each of these stages, so a test can compare the order of events with what it expects. Posting
 * and checking happen on the test thread, while drains run either there or on a thread that is
 * joined before the journal is read. The last test replaces that turn-taking with a producer and a
 * drain that really run at the same time.
 */
#include "foundation/queues/RtCommand.h"
#include "foundation/queues/CommandQueue.h"

#include "MessageLoopDriver.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{

// Plain vectors without a lock: a drain on another thread is joined before the test thread touches
// them again.
struct Journal
{
    std::vector<int> performed;
    std::vector<int> completed;
    std::vector<int> destroyed;
};

// Keeps only a reference to the journal and writes to it even while being destroyed, so the
// journal has to outlive every probe.
struct ProbeCommand : rt::Command
{
    ProbeCommand(Journal& journalToUse, int idToUse) : journal(journalToUse), id(idToUse) {}
    ~ProbeCommand() override { journal.destroyed.push_back(id); }

    void perform() override { journal.performed.push_back(id); }
    void complete() override { journal.completed.push_back(id); }

    Journal& journal;
    int id;
};

struct CommandFixture : ::testing::Test
{
    MessageLoopDriver loop;
    Journal journal;
    // Declared after the journal and therefore destroyed before it, because the commands it still
    // owns write to the journal as they die.
    rt::CommandQueue queue;

    // The queue owns the command after this. The returned pointer is good only until the queue
    // deletes the command.
    ProbeCommand* post(int id)
    {
        auto command = std::make_unique<ProbeCommand>(journal, id);
        auto* raw = command.get();
        queue.post(std::move(command));
        return raw;
    }

    // The drain runs on a thread of its own, as the audio thread would.
    void drainOnAnotherThread()
    {
        std::thread audio([this] { rt::runCommandQueue(queue); });
        audio.join();
    }
};

using Ids = std::vector<int>;

} // namespace

TEST_F(CommandFixture, ACommandIsCompletedAtTheTickAfterItWasPerformedAndOnlyOnce)
{
    ProbeCommand command{journal, 1};

    // A tick before execute must leave no trace: there is nothing performed yet to complete.
    command.timerCallback();
    EXPECT_EQ(journal.completed, Ids{});

    command.execute();
    EXPECT_EQ(journal.performed, Ids{1});
    EXPECT_EQ(journal.completed, Ids{});

    command.timerCallback();
    // The second tick finds the completion already delivered, so the journal still holds a single
    // 1.
    command.timerCallback();
    EXPECT_EQ(journal.completed, Ids{1});
}

TEST_F(CommandFixture, TwoQueuedCommandsArePerformedInOrderInOneDrainAndEachIsCompletedByItsOwnTimer)
{
    post(1);
    post(2);
    drainOnAnotherThread();

    EXPECT_EQ(journal.performed, (Ids{1, 2}));
    // Completion arrives through timers, so the message loop has to run, here until both have
    // reported.
    EXPECT_TRUE(loop.runUntil([&] { return journal.completed.size() == 2; }));
    // Command 1 was followed by a consumed command and is completed, yet it still exists: draining
    // and completing delete nothing, that waits for a later post.
    EXPECT_EQ(journal.destroyed, Ids{});
}

TEST_F(CommandFixture, DrainingAnEmptyQueuePerformsNothing)
{
    rt::runCommandQueue(queue);
    post(1);
    rt::runCommandQueue(queue);
    rt::runCommandQueue(queue);

    EXPECT_EQ(journal.performed, Ids{1});
}

TEST_F(CommandFixture, ACommandLivesUntilTheAudioThreadHasConsumedALaterOne)
{
    post(1);
    drainOnAnotherThread();
    // With only 1 consumed, these two posts find nothing they may delete.
    post(2);
    post(3);

    // 1 is the last node the audio thread consumed: it must survive.
    EXPECT_EQ(journal.destroyed, Ids{});

    drainOnAnotherThread();
    // The drain consumed 2 and 3, so 3 is now the last consumed node and stays, while this post
    // can delete 1 and 2.
    post(4);

    // Reclaimed although their timers never ticked: deleting does not complete.
    EXPECT_EQ(journal.destroyed, (Ids{1, 2}));
    EXPECT_EQ(journal.completed, Ids{});
}

TEST_F(CommandFixture, ANullCommandEndsTheDrainThatReachesIt)
{
    post(1);
    // The null takes a place in the queue between 1 and 2. The first drain stops at it and uses it
    // up, so the next one goes on with 2.
    queue.post(nullptr);
    post(2);

    rt::runCommandQueue(queue);
    EXPECT_EQ(journal.performed, Ids{1});

    rt::runCommandQueue(queue);
    EXPECT_EQ(journal.performed, (Ids{1, 2}));
}

TEST_F(CommandFixture, ADrainUpToAMarkLeavesTheCommandsPostedAfterItQueued)
{
    // Taken before anything was posted, so a drain up to this mark performs nothing although 1 and
    // 2 are waiting by then.
    const auto empty = queue.markNewest();
    post(1);
    post(2);
    const auto second = queue.markNewest();
    post(3);

    rt::runCommandQueue(queue, empty);
    EXPECT_EQ(journal.performed, Ids{});

    rt::runCommandQueue(queue, second);
    EXPECT_EQ(journal.performed, (Ids{1, 2}));

    // Draining again to the same mark runs nothing more.
    rt::runCommandQueue(queue, second);
    EXPECT_EQ(journal.performed, (Ids{1, 2}));

    rt::runCommandQueue(queue);
    EXPECT_EQ(journal.performed, (Ids{1, 2, 3}));
}

TEST_F(CommandFixture, TheQueueDeletesItsCommandsWhenItGoesAway)
{
    {
        // The inner scope ends the queue while the journal lives on. Command 2 is the last
        // consumed one, which no post would have freed yet, and it is deleted too.
        rt::CommandQueue local;
        local.post(std::make_unique<ProbeCommand>(journal, 1));
        local.post(std::make_unique<ProbeCommand>(journal, 2));
        rt::runCommandQueue(local);
    }

    EXPECT_EQ(journal.destroyed, (Ids{1, 2}));
}

TEST(CommandQueueConcurrency, CommandsPostedWhileTheAudioThreadDrainsArePerformedOnceEachInOrder)
{
    MessageLoopDriver loop;
    constexpr int count = 2000;

    // The audio thread writes only into storage sized ahead.
    std::vector<int> order(count, -1);
    std::atomic<int> performed{0};

    struct OrderedCommand : rt::Command
    {
        OrderedCommand(std::vector<int>& o, std::atomic<int>& p, int i) : order(o), performed(p), id(i) {}
        // fetch_add hands out the next free slot, so order lists the ids in the sequence in which
        // they were performed.
        void perform() override { order[static_cast<size_t>(performed.fetch_add(1))] = id; }
        std::vector<int>& order;
        std::atomic<int>& performed;
        int id;
    };

    rt::CommandQueue queue;
    std::atomic<bool> producing{true};

    std::thread audio(
        [&]
        {
            // The count keeps the loop draining after the last post, since producing may turn
            // false while commands are still queued.
            while (producing.load() || performed.load() < count)
                rt::runCommandQueue(queue);
        });

    for (int i = 0; i < count; ++i)
        queue.post(std::make_unique<OrderedCommand>(order, performed, i));

    producing.store(false);
    audio.join();

    ASSERT_EQ(performed.load(), count);

    for (int i = 0; i < count; ++i)
        ASSERT_EQ(order[static_cast<size_t>(i)], i);
}
