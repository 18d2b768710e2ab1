/*
 * Checks that AsyncBroadcaster folds repeated raises into one delivery and copes with listeners
 * that come and go during it. The fixture tests raise the flag with triggerAsync, then call
 * timerCallback or deliverIfPending directly and read the order of calls from a shared trace. The
 * last test lets the real timer deliver instead: a second thread raises the flag and
 * MessageLoopDriver runs the loop until the listener is called.
 */
#include "foundation/notification/AsyncBroadcaster.h"

#include "MessageLoopDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct TraceListener : AsyncBroadcaster::Listener
{
    TraceListener(std::string nameToUse, std::vector<std::string>& traceToUse)
        : name(std::move(nameToUse)), trace(traceToUse)
    {
    }

    void asyncBroadcasterChanged(AsyncBroadcaster&) override
    {
        trace.push_back(name);
        onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread();

        if (onCall)
            onCall();
    }

    std::string name;
    std::vector<std::string>& trace;
    std::function<void()> onCall;
    bool onMessageThread = false;
};

// The timer runs for real, but with a long interval the tests below call the
// timer's tick themselves and so decide exactly when delivery happens.
struct AsyncBroadcasterFixture : ::testing::Test
{
    MessageLoopDriver loop;
    AsyncBroadcaster broadcaster{60 * 60 * 1000};
    std::vector<std::string> trace;
    // The listeners keep a reference to trace, so trace must stay declared before them.
    TraceListener a{"A", trace}, b{"B", trace}, c{"C", trace}, d{"D", trace};

    using Trace = std::vector<std::string>;

    void registerABC()
    {
        broadcaster.addListener(&a);
        broadcaster.addListener(&b);
        broadcaster.addListener(&c);
    }

    // Runs one full delivery and returns only its calls. The raise must come before the tick,
    // because a tick without a raised flag calls nobody.
    Trace deliver()
    {
        trace.clear();
        broadcaster.triggerAsync();
        broadcaster.timerCallback();
        return trace;
    }
};

} // namespace

TEST_F(AsyncBroadcasterFixture, ATickWithoutARaisedFlagCallsNobody)
{
    registerABC();
    broadcaster.timerCallback();

    EXPECT_TRUE(trace.empty());
}

TEST_F(AsyncBroadcasterFixture, RaisingTheFlagThreeTimesBeforeATickCallsTheListenersOnce)
{
    registerABC();

    broadcaster.triggerAsync();
    broadcaster.triggerAsync();
    broadcaster.triggerAsync();
    broadcaster.timerCallback();
    // The first tick took the flag, so this one must add nothing; a second delivery would make the
    // trace ABCABC.
    broadcaster.timerCallback();

    EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
}

TEST_F(AsyncBroadcasterFixture, DeliveringEarlyTakesTheFlagSoTheTimerDoesNotDeliverAgain)
{
    registerABC();
    EXPECT_FALSE(broadcaster.deliverIfPending());
    EXPECT_TRUE(trace.empty());

    broadcaster.triggerAsync();
    EXPECT_TRUE(broadcaster.deliverIfPending());
    EXPECT_EQ(trace, (Trace{"A", "B", "C"}));

    // The early delivery has already taken the flag, so both the tick and another early attempt
    // find nothing pending.
    broadcaster.timerCallback();
    EXPECT_FALSE(broadcaster.deliverIfPending());
    EXPECT_EQ(trace, (Trace{"A", "B", "C"}));
}

TEST_F(AsyncBroadcasterFixture, AListenerRemovedByAnotherDuringDeliveryIsNotCalled)
{
    registerABC();
    // A is called before B, so B is removed while its turn in this delivery is still to come.
    a.onCall = [&] { broadcaster.removeListener(&b); };

    EXPECT_EQ(deliver(), (Trace{"A", "C"}));
    EXPECT_FALSE(broadcaster.hasListener(&b));
}

TEST_F(AsyncBroadcasterFixture, AListenerAddedDuringDeliveryWaitsForTheNextOne)
{
    registerABC();
    a.onCall = [&]
    {
        broadcaster.addListener(&d);
        a.onCall = nullptr;
    };

    EXPECT_EQ(deliver(), (Trace{"A", "B", "C"}));
    EXPECT_EQ(deliver(), (Trace{"A", "B", "C", "D"}));
}

TEST_F(AsyncBroadcasterFixture, RemovalKeepsTheOrderOfTheRestAndIgnoresStrangers)
{
    registerABC();
    // D was never registered; removing it must leave A, B and C as they are.
    broadcaster.removeListener(&d);
    broadcaster.removeListener(&a);

    EXPECT_EQ(deliver(), (Trace{"B", "C"}));
}

TEST(AsyncBroadcasterDelivery, AFlagRaisedOnAnotherThreadIsDeliveredOnceOnTheMessageThread)
{
    MessageLoopDriver loop;
    AsyncBroadcaster broadcaster{30};
    std::vector<std::string> trace;
    TraceListener listener{"L", trace};
    broadcaster.addListener(&listener);

    std::thread raiser(
        [&]
        {
            for (int i = 0; i < 3; ++i)
                broadcaster.triggerAsync();
        });
    // Joining before the loop runs puts all three raises ahead of the wait, so they count as one
    // delivery.
    raiser.join();

    // ASSERT ends the test on a timeout, since the checks below mean something only after a
    // delivery.
    ASSERT_TRUE(loop.runUntil([&] { return !trace.empty(); }));
    EXPECT_TRUE(listener.onMessageThread);

    // Nothing raised it again, so later ticks stay quiet.
    broadcaster.timerCallback();
    EXPECT_EQ(trace.size(), 1u);
}
