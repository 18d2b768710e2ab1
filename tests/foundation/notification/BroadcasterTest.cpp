/*
 * Checks Broadcaster, which calls its listeners directly inside broadcast, and BroadcastFlag,
 * which broadcasts when its value changes. Each listener writes its name to a shared trace and may
 * run a step that adds, removes, throws or broadcasts again, so the expected traces show who still
 * gets a turn. A listener removed before its turn is skipped, a new one waits for the next
 * broadcast, and one that is removed and comes back keeps its turn.
 */
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/BroadcastFlag.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{

// A named listener that records its calls in a shared trace and may run a step of
// the scenario from inside its callback.
struct BroadcastTrace : Broadcaster::Listener
{
    BroadcastTrace(std::string nameToUse, std::vector<std::string>& traceToUse)
        : name(std::move(nameToUse)), trace(traceToUse)
    {
    }

    void broadcasterChanged(Broadcaster&) override
    {
        trace.push_back(name);

        if (onCall)
        {
            // The copy stays alive while it runs, even when the step clears or replaces onCall.
            auto step = onCall;
            step();
        }
    }

    std::string name;
    std::vector<std::string>& trace;
    std::function<void()> onCall;
};

struct BroadcasterFixture : ::testing::Test
{
    Broadcaster broadcaster;
    std::vector<std::string> trace;
    BroadcastTrace a{"A", trace}, b{"B", trace}, c{"C", trace}, d{"D", trace};

    void registerABC()
    {
        broadcaster.addListener(&a);
        broadcaster.addListener(&b);
        broadcaster.addListener(&c);
    }

    // Clears the trace first, so the result holds the calls of this broadcast alone.
    std::vector<std::string> broadcastAndTake()
    {
        trace.clear();
        broadcaster.broadcast();
        return trace;
    }
};

using Trace = std::vector<std::string>;

} // namespace

TEST_F(BroadcasterFixture, AnEmptyBroadcasterCallsNobody)
{
    EXPECT_EQ(broadcastAndTake(), Trace{});
}

TEST_F(BroadcasterFixture, ListenersAreCalledInRegistrationOrderWithTheirBroadcaster)
{
    registerABC();
    Broadcaster* seen = nullptr;
    a.onCall = [&] { seen = &broadcaster; };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C"}));
    EXPECT_EQ(seen, &broadcaster);
}

TEST_F(BroadcasterFixture, AListenerRemovedBeforeItsTurnIsSkipped)
{
    registerABC();
    a.onCall = [&] { broadcaster.removeListener(&c); };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B"}));
    EXPECT_FALSE(broadcaster.hasListener(&c));
}

TEST_F(BroadcasterFixture, AListenerThatRemovesItselfDoesNotStopTheOthers)
{
    registerABC();
    // A has had its turn, so the running broadcast still gives A, B, C; the removal shows only in
    // the next one.
    a.onCall = [&] { broadcaster.removeListener(&a); };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C"}));
    EXPECT_EQ(broadcastAndTake(), (Trace{"B", "C"}));
}

TEST_F(BroadcasterFixture, AListenerAddedDuringABroadcastIsFirstCalledByTheNextOne)
{
    registerABC();
    a.onCall = [&]
    {
        broadcaster.addListener(&d);
        // Without this the second broadcast would add D once more.
        a.onCall = nullptr;
    };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C"}));
    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C", "D"}));
}

TEST_F(BroadcasterFixture, AListenerRemovedAndAddedAgainBeforeItsTurnIsCalled)
{
    registerABC();
    // Unlike a new listener, C was registered when the broadcast began, so after coming back it is
    // still called in this one.
    a.onCall = [&]
    {
        broadcaster.removeListener(&c);
        broadcaster.addListener(&c);
    };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C"}));
}

TEST_F(BroadcasterFixture, AListenerAddedTwiceIsCalledTwiceUntilOneRemovalLeavesOne)
{
    broadcaster.addListener(&a);
    broadcaster.addListener(&b);
    broadcaster.addListener(&a);

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "A"}));

    // One removal drops one registration, the earliest: A, B, A becomes B, A, and hasListener
    // stays true.
    broadcaster.removeListener(&a);
    EXPECT_TRUE(broadcaster.hasListener(&a));
    EXPECT_EQ(broadcastAndTake(), (Trace{"B", "A"}));
}

TEST_F(BroadcasterFixture, RemovingAnUnregisteredListenerChangesNothing)
{
    broadcaster.addListener(&a);
    broadcaster.addListener(&b);
    broadcaster.removeListener(&c);

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B"}));
}

TEST_F(BroadcasterFixture, ANestedBroadcastRunsCompletelyBeforeTheOuterOneGoesOn)
{
    registerABC();
    b.onCall = [&]
    {
        // Cleared first, or B would start a further broadcast in each nested one without end. The
        // trace reads outer A, B, then nested A, B, C, then the outer C.
        b.onCall = nullptr;
        broadcaster.broadcast();
    };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "A", "B", "C", "C"}));
}

TEST_F(BroadcasterFixture, ARemovalInsideANestedBroadcastAlsoHoldsForTheOuterOne)
{
    registerABC();
    b.onCall = [&]
    {
        b.onCall = nullptr;
        // The outer broadcast is already past A, so this step first runs in the nested one. It
        // removes C before either broadcast has reached it, hence A, B, A, B.
        a.onCall = [&] { broadcaster.removeListener(&c); };
        broadcaster.broadcast();
    };

    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "A", "B"}));
}

TEST_F(BroadcasterFixture, AThrowingListenerEndsTheBroadcastAndLeavesTheListIntact)
{
    registerABC();
    // The exception passes through broadcast to the caller, so C gets no turn; the broadcast after
    // it must again reach all three.
    b.onCall = [] { throw std::runtime_error("listener failed"); };

    EXPECT_THROW(broadcaster.broadcast(), std::runtime_error);
    EXPECT_EQ(trace, (Trace{"A", "B"}));

    b.onCall = nullptr;
    EXPECT_EQ(broadcastAndTake(), (Trace{"A", "B", "C"}));
}

TEST(BroadcastFlag, BroadcastsOnlyWhenSetChangesTheValueAndOnEveryToggle)
{
    types::BroadcastFlag flag;
    std::vector<std::string> trace;
    BroadcastTrace listener{"L", trace};
    flag.addListener(&listener);

    struct Step
    {
        std::function<void()> action;
        bool expectedValue;
        // A running total, since the trace is not cleared between steps: setting true twice leaves
        // it at 1, and the toggle after that makes it 2.
        size_t expectedCalls;
    };

    const std::vector<Step> steps = {
        {[&] { flag.set(false); }, false, 0}, {[&] { flag.set(true); }, true, 1},
        {[&] { flag.set(true); }, true, 1},   {[&] { flag.toggle(); }, false, 2},
        {[&] { flag.toggle(); }, true, 3},    {[&] { flag.set(false); }, false, 4},
    };

    EXPECT_FALSE(flag.get());

    for (size_t i = 0; i < steps.size(); ++i)
    {
        steps[i].action();
        EXPECT_EQ(flag.get(), steps[i].expectedValue) << "step " << i;
        EXPECT_EQ(trace.size(), steps[i].expectedCalls) << "step " << i;
    }
}
