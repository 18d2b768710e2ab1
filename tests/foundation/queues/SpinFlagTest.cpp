/*
 * Checks that a spin flag admits one holder at a time, first by single tries and then with two
 * threads competing through scoped holders.
 */
#include "foundation/queues/SpinFlag.h"

#include <gtest/gtest.h>

#include <thread>
#include <type_traits>

static_assert(std::is_trivially_destructible_v<SpinFlag>,
              "real-time storage holds flags without destroying them");

TEST(SpinFlag, ATryFailsOnlyWhileAnotherHolderHasTheFlag)
{
    const SpinFlag flag;

    ASSERT_TRUE(flag.tryAcquire());
    EXPECT_FALSE(flag.tryAcquire()) << "not recursive";

    // Starts as true so that the false expected below can only come from the other thread's try.
    bool triedElsewhere = true;
    std::thread([&] { triedElsewhere = flag.tryAcquire(); }).join();
    EXPECT_FALSE(triedElsewhere);

    flag.release();
    {
        // The holder acquires here and releases at the end of the block, which lets the next try
        // succeed.
        const SpinFlag::Holder holder(flag);
        EXPECT_FALSE(flag.tryAcquire());
    }
    EXPECT_TRUE(flag.tryAcquire());
    flag.release();
}

TEST(SpinFlag, HoldersOnTwoThreadsNeverOverlap)
{
    SpinFlag flag;
    int unguarded = 0;
    constexpr int rounds = 200000;

    auto work = [&]
    {
        for (int i = 0; i < rounds; ++i)
        {
            const SpinFlag::Holder holder(flag);
            // A plain int on purpose: overlapping holders could lose increments and leave the
            // total below 400000.
            ++unguarded;
        }
    };

    std::thread other(work);
    work();
    other.join();

    EXPECT_EQ(unguarded, 2 * rounds);
}
