/*
 * Verifies that receiving values and ticking neither allocate memory nor take a lock, for a table
 * of note and time operators. A row goes through an uncounted setup, then a counted stretch of
 * receives and 50 ticks, and last a check that the operator reported no error. Whatever allocates
 * for the test's own sake must therefore happen before the counter is created.
 */
#include "FlowRig.h"

#include "support/HeapCounter.h"

#include <gtest/gtest.h>

namespace timertest
{
// One operator type and the values it receives, in order. With an empty list the operator is only
// ticked.
struct Feed
{
    int type;
    std::vector<std::pair<int, std::string>> values;
};
} // namespace timertest

TEST(NoteAndTimeOperatorsRealTime, ReceivingAndTickingAllocateNothingAndTakeNoLock)
{
    if (!HeapCounter::isAvailable())
        GTEST_SKIP() << "sanitizer build";

    // Order within a row matters: settings come before the value they act on. Operator 22 gets
    // delay 3 and then 5, so the delayed send falls within the 50 counted ticks.
    const timertest::Feed feeds[] = {
        {35, {{0, "[60, 64, 67]"}, {3, "[3, 1]"}, {4, "!"}}},
        {97, {{11, "on 60 1"}, {11, "on 64 1"}, {11, "off 60 1"}, {0, "'Last'"}}},
        {61, {{1, "true"}, {0, "off 60 1"}, {1, "false"}}},
        {102, {{0, "on 60 1"}, {0, "on 60 1"}, {0, "off 60 1"}}},
        {149, {{0, "on 60 1"}, {2, "!"}}},
        {89, {{0, "on 60 1"}, {1, "!"}}},
        {309, {{0, "on 60 1"}, {0, "off 60 1"}}},
        {227, {{0, "[2, 3]"}, {1, "on 60 1"}, {1, "off 60 1"}}},
        {236, {{1, "on 60 1"}, {1, "off 60 1"}}},
        {163, {{2, "[60, 61]"}, {3, "!"}}},
        {56, {{2, "on 61 1"}, {2, "off 61 1"}, {1, "'Minor'"}, {0, "'D'"}}},
        {310, {{2, "[60, 61]"}}},
        {311, {{2, "!"}}},
        {59, {{2, "[1, -2]"}, {4, "!"}}},
        {22, {{0, "3"}, {1, "5"}}},
        {29, {{0, "2"}, {1, "on 60 1"}, {1, "off 60 1"}}},
        {293, {{1, "1.0"}, {0, "'1/16'"}, {2, "5"}}},
        {294, {{2, "on 60 1"}}},
        {301, {{0, "2"}, {1, "5"}}},
        {302, {{0, "2"}, {1, "on 60 1"}}},
        {299, {{0, "1.5"}, {1, "5"}}},
        {300, {{0, "1"}, {1, "on 60 1"}}},
        {178, {{0, "1"}, {0, "1"}, {0, "2"}}},
        {244, {{0, "on 60 1"}, {0, "on 60 1"}}},
        {43, {{0, "1"}, {0, "2"}}},
        {57, {{0, "!"}}},
        {205, {{0, "!"}}},
        {137, {}},
        {138, {}},
        {181, {}},
        {312, {{0, "!"}}},
        {313, {}},
        {291, {{1, "!"}}},
        {308, {{1, "!"}}},
        {40, {{0, "'1/16'"}}},
        {88, {}},
        {114, {{0, "[0.5, 1]"}}},
        {60, {}},
        {42, {{0, "!"}}},
        {245, {{0, "8"}}},
        {129, {{1, "2.0"}, {2, "!"}}},
        {246, {{2, "8"}, {3, "!"}}},
        {130, {{1, "100"}, {2, "!"}}},
        {247, {{3, "!"}}},
        {131, {{2, "!"}}},
        {248, {{3, "!"}}},
        {132, {{1, "!"}}},
        {249, {{2, "!"}}},
    };

    for (const auto& feed : feeds)
    {
        SCOPED_TRACE(feed.type);
        optest::FlowRig rig;
        // Gives curve id -1 a value, so an operator reading that id has something to send.
        rig.automation.values[-1] = 0.5;
        // Left unwired, so the recorder's own text building cannot enter the count.
        auto& op = rig.makeBare(feed.type);
        // Parsing the texts and growing this vector allocate, so both are finished before counting
        // starts.
        std::vector<std::pair<int, const vm::Object*>> values;
        for (auto& [inlet, text] : feed.values)
            values.emplace_back(inlet, rig.value(text));
        rig.state.playing = true;

        const HeapCounter counter;
        // Calls receive directly, because feeding through the rig would parse text inside the
        // counted stretch.
        for (auto& [inlet, value] : values)
            op.receive(inlet, value, rig.state);
        rig.tick(op, 50);
        EXPECT_EQ(counter.allocations(), 0);
        EXPECT_EQ(counter.locks(), 0);
        // An operator that stopped on an error could show zero counts without having done its
        // work.
        EXPECT_FALSE(op.hasError());
    }
}
