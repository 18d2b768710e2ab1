/*
 * Covers the path from a changed zu::AsyncSubject to its observers. signalChange raises the
 * subject's change count and the butler's wake-up broadcaster; dispatchChanges then polls the
 * registered subjects and dispatches those whose count moved. Most butler tests call the poll or
 * the tick by hand, while the cross-thread test wires the broadcaster to the poll and lets the
 * loop run. The later tests call dispatch directly on subjects without a butler, to check how the
 * observer list behaves when it is changed in the middle of a dispatch.
 */
#include "foundation/notification/AsyncSubject.h"
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/AsyncButler.h"

#include "MessageLoopDriver.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace
{

struct TraceObserver : zu::AsyncObserver
{
    TraceObserver(std::string nameToUse, std::vector<std::string>& traceToUse)
        : name(std::move(nameToUse)), trace(traceToUse)
    {
    }

    void asyncSubjectChanged(zu::AsyncSubject&) override
    {
        trace.push_back(name);

        if (onCall)
        {
            // Runs a copy, because a step may set onCall to null or to another function, which
            // would destroy the closure while it is still running.
            auto step = onCall;
            step();
        }
    }

    std::string name;
    std::vector<std::string>& trace;
    std::function<void()> onCall;
};

using Trace = std::vector<std::string>;

// Counts the butler's wake-up calls; its timer interval is long, so nothing is
// delivered unless a test ticks it.
struct WakeUpCounter : AsyncBroadcaster::Listener
{
    void asyncBroadcasterChanged(AsyncBroadcaster&) override { ++wakeUps; }
    int wakeUps = 0;
};

struct ButlerFixture : ::testing::Test
{
    MessageLoopDriver loop;
    AsyncBroadcaster wakeUp{60 * 60 * 1000};
    WakeUpCounter wakeUpCounter;
    // The butler is given the address of wakeUp, so wakeUp is declared first and outlives it.
    zu::AsyncButler butler{&wakeUp};
    std::vector<std::string> trace;
    TraceObserver a{"A", trace}, b{"B", trace}, c{"C", trace};

    ButlerFixture() { wakeUp.addListener(&wakeUpCounter); }

    // Goes straight to the subject, past the butler, so no signal or change count is needed for
    // the observers to be called.
    Trace dispatch(zu::AsyncSubject& subject)
    {
        trace.clear();
        subject.dispatch();
        return trace;
    }
};

} // namespace

TEST_F(ButlerFixture, ASubjectSignalledFiveTimesIsDispatchedOnceAndAQuietPollDispatchesNothing)
{
    zu::AsyncSubject subject{butler};
    subject.addObserver(&a);

    for (int i = 0; i < 5; ++i)
        subject.signalChange();

    // The count keeps all five signals, yet the poll only asks whether it moved, so A is called
    // once. The second poll sees the same count and returns false.
    EXPECT_EQ(subject.getChangeCount(), 5);
    EXPECT_TRUE(butler.dispatchChanges());
    EXPECT_EQ(trace, Trace{"A"});

    trace.clear();
    EXPECT_FALSE(butler.dispatchChanges());
    EXPECT_TRUE(trace.empty());
}

TEST_F(ButlerFixture, ASignalRaisesTheWakeUpBroadcasterOnce)
{
    zu::AsyncSubject subject{butler};
    subject.signalChange();
    subject.signalChange();
    // Both signals precede this tick and share one raised flag; the next tick finds it taken,
    // which leaves the counter at 1.
    wakeUp.timerCallback();
    wakeUp.timerCallback();

    EXPECT_EQ(wakeUpCounter.wakeUps, 1);
}

TEST_F(ButlerFixture, ASubjectWithoutAButlerIgnoresSignalsUntilItGetsOne)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    // Without a butler the signal is dropped, not saved up: the count stays 0, so the first poll
    // after setButler has nothing to dispatch.
    subject.signalChange();

    EXPECT_EQ(subject.getChangeCount(), 0);
    subject.setButler(&butler);
    EXPECT_TRUE(butler.isRegistered(&subject));
    EXPECT_FALSE(butler.dispatchChanges());

    subject.signalChange();
    EXPECT_TRUE(butler.dispatchChanges());
    EXPECT_EQ(trace, Trace{"A"});
}

TEST_F(ButlerFixture, AChangeCountedBeforeRegistrationIsNotDispatched)
{
    // This butler has no wake-up broadcaster, so signalling through it must work with a null one.
    zu::AsyncButler other{nullptr};
    zu::AsyncSubject subject{other};
    subject.addObserver(&a);
    subject.signalChange();

    // Moving to another butler leaves the old one and takes the present count as the starting
    // point, so the earlier signal does not look like a change here.
    subject.setButler(&butler);
    EXPECT_FALSE(other.isRegistered(&subject));
    EXPECT_FALSE(butler.dispatchChanges());
    EXPECT_TRUE(trace.empty());
}

TEST_F(ButlerFixture, ADestroyedSubjectLeavesItsButler)
{
    auto subject = std::make_unique<zu::AsyncSubject>(butler);
    // Kept only as a key for the lookup; the subject is gone by the time it is used.
    auto* address = subject.get();
    subject.reset();

    EXPECT_FALSE(butler.isRegistered(address));
}

TEST_F(ButlerFixture, ASubjectRemovedByAnEarlierDispatchOfThePollIsNotDispatched)
{
    zu::AsyncSubject first{butler}, second{butler};
    first.addObserver(&a);
    second.addObserver(&b);
    // The first subject registered first and is polled first, so the second is removed before its
    // turn although its count has moved too.
    a.onCall = [&] { butler.removeSubject(&second); };

    first.signalChange();
    second.signalChange();

    EXPECT_TRUE(butler.dispatchChanges());
    EXPECT_EQ(trace, Trace{"A"});
}

TEST(AsyncButlerDelivery, SignalsFromAnotherThreadAreDispatchedOnTheMessageThread)
{
    MessageLoopDriver loop;

    // Joins the two halves: the timer's tick calls this listener, which polls the butler, which
    // dispatches the subject to its observer. The signalling thread itself only calls
    // signalChange.
    struct Dispatcher : AsyncBroadcaster::Listener
    {
        explicit Dispatcher(zu::AsyncButler& b) : butlerToPoll(b) {}
        void asyncBroadcasterChanged(AsyncBroadcaster&) override { butlerToPoll.dispatchChanges(); }
        zu::AsyncButler& butlerToPoll;
    };

    AsyncBroadcaster wakeUp{30};
    zu::AsyncButler butler{&wakeUp};
    Dispatcher dispatcher{butler};
    wakeUp.addListener(&dispatcher);

    std::vector<std::string> trace;
    bool onMessageThread = false;
    TraceObserver observer{"A", trace};
    observer.onCall = [&]
    { onMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread(); };

    zu::AsyncSubject subject{butler};
    subject.addObserver(&observer);

    std::thread signaller([&] { subject.signalChange(); });
    signaller.join();

    EXPECT_TRUE(loop.runUntil([&] { return !trace.empty(); }));
    EXPECT_TRUE(onMessageThread);
}

// Observer lists null the slot of an observer removed during a dispatch and compact
// when the outermost dispatch ends.

TEST_F(ButlerFixture, AnObserverRemovedByAnotherDuringADispatchIsNotCalledAndIsGoneAfterwards)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    subject.addObserver(&b);
    subject.addObserver(&c);
    a.onCall = [&] { subject.removeObserver(&b); };

    EXPECT_EQ(dispatch(subject), (Trace{"A", "C"}));
    // Cleared so that the second dispatch removes nothing itself and shows the list as the first
    // one left it.
    a.onCall = nullptr;
    EXPECT_EQ(dispatch(subject), (Trace{"A", "C"}));
}

TEST_F(ButlerFixture, AnObserverAddedDuringADispatchIsCalledByTheNextDispatchOnly)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    a.onCall = [&]
    {
        subject.addObserver(&b);
        a.onCall = nullptr;
    };

    EXPECT_EQ(dispatch(subject), Trace{"A"});
    EXPECT_EQ(dispatch(subject), (Trace{"A", "B"}));
}

TEST_F(ButlerFixture, RemovingAndAddingAnObserverDuringADispatchMovesItToTheEndUncalled)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    subject.addObserver(&b);
    subject.addObserver(&c);
    // Adding B again gives it a new place behind C, and the running dispatch does not reach places
    // added after it began. So this dispatch gives A, C and the next one A, C, B.
    a.onCall = [&]
    {
        subject.removeObserver(&b);
        subject.addObserver(&b);
        a.onCall = nullptr;
    };

    EXPECT_EQ(dispatch(subject), (Trace{"A", "C"}));
    EXPECT_EQ(dispatch(subject), (Trace{"A", "C", "B"}));
}

TEST_F(ButlerFixture, AnObserverRemovedInANestedDispatchIsNotCalledByTheOuterOne)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    subject.addObserver(&b);
    subject.addObserver(&c);

    a.onCall = [&]
    {
        // Must be cleared before the nested dispatch, or A would start another one each time it is
        // called and never come back.
        a.onCall = nullptr;
        // This step stays set, so the outer B runs it again; by then C is already gone and the
        // removal changes nothing.
        b.onCall = [&] { subject.removeObserver(&c); };
        subject.dispatch();
    };

    // Outer: A, then the nested dispatch (A, B removes C), then the outer B; C never.
    EXPECT_EQ(dispatch(subject), (Trace{"A", "A", "B", "B"}));
    b.onCall = nullptr;
    EXPECT_EQ(dispatch(subject), (Trace{"A", "B"}));
}

TEST_F(ButlerFixture, AnObserverThatThrowsStillLeavesTheListCompacted)
{
    zu::AsyncSubject subject;
    subject.addObserver(&a);
    subject.addObserver(&b);
    // A removes itself and then throws, so the dispatch ends by unwinding. The next one must still
    // find a list with only B in it; A's step is still set but is no longer reached.
    a.onCall = [&]
    {
        subject.removeObserver(&a);
        throw std::runtime_error("observer failed");
    };

    EXPECT_THROW(subject.dispatch(), std::runtime_error);
    EXPECT_EQ(dispatch(subject), Trace{"B"});

    // Removal outside a dispatch erases at once.
    subject.removeObserver(&b);
    EXPECT_EQ(dispatch(subject), Trace{});
}
