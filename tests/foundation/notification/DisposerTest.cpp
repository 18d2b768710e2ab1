/*
 * Checks who is called when a listener changes the Disposer's list in the middle of a disposal,
 * reading the calls from a trace of names and items.
 */
#include "foundation/notification/Disposer.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>

namespace
{

struct DisposalTrace : Disposer<int>::Listener
{
    DisposalTrace(char nameToUse, std::string& traceToUse) : name(nameToUse), trace(traceToUse) {}

    void disposing(int item) override
    {
        trace += name + std::to_string(item);

        if (onCall)
            std::exchange(onCall, nullptr)();
    }

    char name;
    std::string& trace;
    std::function<void()> onCall;
};

} // namespace

TEST(Disposer, ADisposalCallsTheListenersStillRegisteredAtTheirTurnAndOneThatCameBackKeepsItsTurn)
{
    Disposer<int> disposer;
    std::string trace;
    DisposalTrace a{'A', trace}, b{'B', trace}, c{'C', trace}, d{'D', trace};

    for (auto* listener : {&a, &b, &c})
        disposer.addListener(listener);
    // C is now registered twice, and the single removeListener below must drop both.
    disposer.addListener(&c);

    a.onCall = [&]
    {
        disposer.removeListener(&b);
        disposer.addListener(&b);
        disposer.removeListener(&c);
        disposer.addListener(&d);
    };

    disposer.dispose(1);
    EXPECT_EQ(trace, "A1B1") << "every registration of C went; D waits";

    trace.clear();
    disposer.dispose(2);
    EXPECT_EQ(trace, "A2B2D2");
}
