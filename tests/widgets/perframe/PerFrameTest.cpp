/*
 * Pins down what PerFrame does when its listener list changes while callListeners walks it.
 * Recorders append their name to a shared log and may then run an action, so a log gives the exact
 * call order. Rig packs that setup for the table of cases, in which listener a changes the list or
 * starts a nested tick; the log is compared after that tick and again after a quiet one. The other
 * tests cover plain order, double registration and a listener that throws.
 */
#include "widgets/perframe/PerFrame.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{
struct Recorder : PerFrame::Listener
{
    Recorder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
    void onFrame() override
    {
        // The name is logged before the action runs, so a call that throws or starts a nested tick
        // still stands in the log ahead of what it causes.
        log.push_back(name);
        if (action)
            action();
    }

    std::vector<std::string>& log;
    std::string name;
    std::function<void()> action;
};

using Log = std::vector<std::string>;

/** Three listeners a, b, c registered in that order; `during` runs inside a's first call only. */
struct Rig
{
    explicit Rig(std::function<void(Rig&)> during)
    {
        // The action captures this, so a Rig has to stay where it was built.
        a.action = [this, during]
        {
            if (!done)
            {
                // Set before the call: a nested tick inside during calls a again, and with done
                // still false it would recurse without end.
                done = true;
                during(*this);
            }
        };
        frames.addListener(&a);
        frames.addListener(&b);
    }

    Log log;
    // c stays unregistered until a case adds it as a newcomer.
    Recorder a{log, "a"}, b{log, "b"}, c{log, "c"};
    PerFrame frames;
    bool done = false;
};
} // namespace

TEST(PerFrame, CallsEveryListenerOncePerTickInOrder)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    PerFrame frames;
    frames.callListeners(); // an empty list: nothing to call, nothing left behind
    frames.addListener(&a);
    frames.addListener(&b);
    frames.callListeners();
    frames.callListeners();
    EXPECT_EQ(log, (Log{"a", "b", "a", "b"}));
}

TEST(PerFrame, ChangesMadeDuringATickFollowTheListRules)
{
    struct Case
    {
        const char* what;
        std::function<void(Rig&)> during;
        Log firstTick, secondTick;
    };
    // A removal takes effect within the running tick, while an addition waits for the next one. In
    // the nested case the outer tick logs a, the inner one a and b, and the outer then skips the
    // removed b, which gives a, a, b.
    const Case cases[] = {
        {"a removes the later b", [](Rig& r) { r.frames.removeListener(&r.b); }, {"a"}, {"a"}},
        {"a removes itself", [](Rig& r) { r.frames.removeListener(&r.a); }, {"a", "b"}, {"b"}},
        {"a adds c", [](Rig& r) { r.frames.addListener(&r.c); }, {"a", "b"}, {"a", "b", "c"}},
        {"a removes b and adds it again",
         [](Rig& r)
         {
             r.frames.removeListener(&r.b);
             r.frames.addListener(&r.b);
         },
         {"a"},
         {"a", "b"}},
        {"a ticks again inside its own tick and removes b there",
         [](Rig& r)
         {
             r.frames.callListeners();
             r.frames.removeListener(&r.b);
         },
         {"a", "a", "b"},
         {"a"}},
    };

    for (const auto& c : cases)
    {
        Rig rig(c.during);
        rig.frames.callListeners();
        EXPECT_EQ(rig.log, c.firstTick) << c.what;
        rig.log.clear();
        rig.frames.callListeners();
        EXPECT_EQ(rig.log, c.secondTick) << c.what;
    }
}

TEST(PerFrame, AListenerRegisteredTwiceIsCalledTwiceAndOneRemovalDropsBoth)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    PerFrame frames;
    frames.addListener(&a);
    frames.addListener(&b);
    frames.addListener(&a);
    frames.callListeners();
    EXPECT_EQ(log, (Log{"a", "b", "a"}));

    log.clear();
    frames.removeListener(&a);
    frames.callListeners();
    EXPECT_EQ(log, (Log{"b"}));

    // During a walk too: both registrations go, the one not yet reached is skipped.
    log.clear();
    frames.addListener(&a);
    frames.addListener(&a);
    b.action = [&] { frames.removeListener(&a); };
    frames.callListeners();
    EXPECT_EQ(log, (Log{"b"}));
    b.action = nullptr;
    log.clear();
    frames.callListeners();
    EXPECT_EQ(log, (Log{"b"}));
}

TEST(PerFrame, AThrowingListenerEndsTheTickAndLeavesTheListWorking)
{
    Log log;
    Recorder a(log, "a"), b(log, "b");
    PerFrame frames;
    frames.addListener(&a);
    frames.addListener(&b);
    // The removal is made in mid-walk and the walk then ends by exception, so the list has to
    // settle it without the tick reaching its normal end.
    a.action = [&]
    {
        frames.removeListener(&a);
        throw std::runtime_error("boom");
    };
    EXPECT_THROW(frames.callListeners(), std::runtime_error);
    EXPECT_EQ(log, (Log{"a"}));

    // The tick that threw is over: a removal now is immediate and the removed a stays gone.
    log.clear();
    frames.removeListener(&b);
    frames.addListener(&b);
    frames.callListeners();
    EXPECT_EQ(log, (Log{"b"}));
}
