/*
 * Checks the delay line and the note match list directly, without an operator that uses them. The
 * delay line sends through an outlet it is given at each tick, so a bare operator lends its
 * outlet, wired to the rig's recorder.
 */
#include "FlowRig.h"

#include "operators/flow/DelayLine.h"
#include "operators/flow/NoteMatchList.h"
#include "patch/cables/Outlet.h"

#include <gtest/gtest.h>

TEST(DelayLine, ValuesLeaveAfterTheirDelayInPushOrder)
{
    optest::FlowRig rig;
    auto& source = rig.makeBare(95);
    rig.wire(source, 0, rig.recorder, 0);
    rig.install();
    auto& outlet = *source.getOutlet(0);

    operators::DelayLine line(rig.engine.pool);
    // A delay of 0 leaves at the first tick and 1 at the second. So 2 overtakes 1, while 1 and 3
    // leave together in the order they were pushed.
    line.push(rig.value("1"), 1);
    line.push(rig.value("2"), 0);
    line.push(rig.value("3"), 1);

    std::vector<std::string> ticks;
    for (int t = 0; t < 3; ++t)
    {
        line.tick(outlet, rig.state);
        ticks.push_back(rig.outcome());
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"0:2", "0:1 | 0:3", ""}));
    EXPECT_TRUE(line.isEmpty());

    line.push(rig.value("4"), 5);
    line.clear();
    line.tick(outlet, rig.state);
    EXPECT_TRUE(line.isEmpty());
    source.cleanRunState();
}

TEST(DelayLine, QueuedValuesSurviveACollectionWhileTheLineIsPinned)
{
    optest::FlowRig rig;
    auto& source = rig.makeBare(95);
    rig.wire(source, 0, rig.recorder, 0);
    rig.install();

    operators::DelayLine line(rig.engine.pool);
    // Nothing else in the test holds the queued array, so the pin must keep it alive through the
    // collection. The line is a local, so it is unpinned before it goes out of scope.
    rig.engine.factory.pin(&line);
    line.push(rig.value("[1, 2]"), 0);
    rig.engine.heap.collect();
    line.tick(*source.getOutlet(0), rig.state);
    EXPECT_EQ(rig.outcome(), "0:[1, 2]");
    rig.engine.factory.unpin(&line);
}

TEST(NoteMatchList, PressureFollowsANoteWhateverItsUncoupledFlagAndNoteOffsMustMatchIt)
{
    optest::FlowRig rig;
    operators::NoteMatchList<std::uint8_t> list;
    const auto& uncoupled = static_cast<const vm::NoteObj&>(*rig.value("onu 60 1"));
    list.append(uncoupled, 7);

    std::uint8_t payload = 0;
    // Looking up pressure leaves the note in the list, where the matching note-off can still take
    // it.
    EXPECT_TRUE(list.peekForPressure(60, 1, payload));
    EXPECT_EQ(payload, 7);
    EXPECT_FALSE(list.peekForPressure(60, 2, payload));
    EXPECT_FALSE(list.takeForNoteOff(static_cast<const vm::NoteObj&>(*rig.value("off 60 1")), payload));
    EXPECT_TRUE(list.takeForNoteOff(static_cast<const vm::NoteObj&>(*rig.engine.factory.makeNoteOff(60, 0, 1, true)),
                                    payload));
    EXPECT_EQ(list.size(), 0);

    // The first arguments run from 0 to 127 and then repeat 0 and 1, yet the size must stay at
    // 128.
    for (int k = 0; k < 130; ++k)
        list.append(static_cast<std::uint8_t>(k % 128), 1, 0);
    EXPECT_EQ(list.size(), 128);
}
