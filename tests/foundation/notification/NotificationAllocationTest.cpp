/*
 * Checks that delivering a notification through three broadcaster types makes no heap allocation,
 * even when a listener removes itself and another one during the delivery. Each type is wrapped in
 * a Kind of function objects, so one loop runs the same scenario on all of them. Registration and
 * the setting of the step come before the counted section and the assertions after it, so that
 * only the two notify calls are measured.
 */
#include "foundation/notification/AsyncBroadcaster.h"
#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/Disposer.h"

#include "MessageLoopDriver.h"
#include "support/HeapCounter.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{

// Listens to all three kinds at once; on its first call it runs the scenario's step.
struct QuietListener : Broadcaster::Listener, AsyncBroadcaster::Listener, Disposer<int>::Listener
{
    void broadcasterChanged(Broadcaster&) override { heard(); }
    void asyncBroadcasterChanged(AsyncBroadcaster&) override { heard(); }
    void disposing(int) override { heard(); }

    void heard()
    {
        ++calls;

        // The step is moved out before it runs, so the second notification finds it empty and the
        // removals happen once.
        if (step != nullptr)
            std::exchange(step, nullptr)();
    }

    int calls = 0;
    std::function<void()> step;
};

// One notification kind: registration, removal and one notification.
struct Kind
{
    const char* name;
    std::function<void(QuietListener&)> add;
    std::function<void(QuietListener&)> remove;
    std::function<void()> notify;
};

} // namespace

TEST(Notification, NotifyingAllocatesNothingWhileListenersRemoveThemselvesAndOthers)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    MessageLoopDriver loop;
    Broadcaster broadcaster;
    AsyncBroadcaster asyncBroadcaster{60 * 60 * 1000};
    Disposer<int> disposer;

    const Kind kinds[] = {
        {"Broadcaster", [&](QuietListener& l) { broadcaster.addListener(&l); },
         [&](QuietListener& l) { broadcaster.removeListener(&l); }, [&] { broadcaster.broadcast(); }},
        {"AsyncBroadcaster", [&](QuietListener& l) { asyncBroadcaster.addListener(&l); },
         [&](QuietListener& l) { asyncBroadcaster.removeListener(&l); },
         [&]
         {
             // Calling timerCallback() directly after the trigger puts the delivery inside the
             // counted section.
             asyncBroadcaster.triggerAsync();
             asyncBroadcaster.timerCallback();
         }},
        {"Disposer", [&](QuietListener& l) { disposer.addListener(&l); },
         [&](QuietListener& l) { disposer.removeListener(&l); }, [&] { disposer.dispose(7); }},
    };

    for (const auto& kind : kinds)
    {
        QuietListener a, b, c;

        for (auto* listener : {&a, &b, &c})
            kind.add(*listener);

        a.step = [&]
        {
            // C leaves before its turn in the first delivery and must stay at zero calls, while B,
            // registered between them, must still be called.
            kind.remove(a);
            kind.remove(c);
        };

        std::int64_t allocations = 0;
        {
            const HeapCounter counter;
            kind.notify();
            kind.notify();
            allocations = counter.allocations();
        }

        EXPECT_EQ(allocations, 0) << kind.name;
        EXPECT_EQ(a.calls + b.calls + c.calls, 3) << kind.name << ": A and B, then B alone";
        // The listeners live for one iteration while the broadcasters outlast the loop, so B has
        // to leave before it is destroyed.
        kind.remove(b);
    }
}
