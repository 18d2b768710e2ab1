/*
 * Drives an automation operator through blocks and ticks by hand and reads the result from a fake
 * graph. Values enter at inlet 1, wait inside the operator, and reach the graph's list of sets at
 * the end of a tick once the node's latency and the graph's access flag allow it. The tests change
 * the fake's fields between steps, so the order of block, tick, value and end of tick matters in
 * each of them.
 */
#include "FlowRig.h"

#include "core/parameters/PluginParameterAccess.h"
#include "operators/io/PluginAutomationOperator.h"
#include "operators/midi/MidiTypeIds.h"
#include "support/HeapCounter.h"
#include "values/attributes/PodAttrBase.h"

#include <gtest/gtest.h>

namespace
{

/** A graph of one node whose latency and access flag the test sets; records every parameter set. */
class FakeGraph final : public PluginParameterAccess
{
public:
    // Refusing entry while busy is how a test holds the operator off; entering changes no state,
    // so exit has nothing to undo.
    bool tryEnter() noexcept override { return !busy; }
    void exit() noexcept override {}
    int getNodeLatency(int nodeId) const noexcept override { return nodeId == node ? latency : 0; }
    // Another node, or an index outside 0 to numParameters - 1, returns false and leaves no
    // record: with 8 parameters, index 7 is recorded and 8 is not.
    bool setParameter(int nodeId, int index, float value) noexcept override
    {
        if (nodeId != node || index < 0 || index >= numParameters)
            return false;
        sets.push_back({index, value});
        return true;
    }

    struct Set
    {
        int index;
        float value;
        bool operator==(const Set& o) const { return index == o.index && value == o.value; }
    };

    int node = 10;
    int numParameters = 8;
    int latency = 0;
    bool busy = false;
    std::vector<Set> sets;
};

struct AutomationRig
{
    AutomationRig()
    {
        sets.reserve(4096);
        // Reserved up front so that recording a set allocates nothing until 4096 are held.
        graph.sets.reserve(4096);
        op.initialiseRuntime();
        op.getPluginAttribute().setValue(10);
    }
    ~AutomationRig() { op.cleanRunState(); }

    void block(int samples) { op.beginBlock(samples); }
    void tick() { op.beginTick(true, 0); }
    void endTick() { op.endTick(true, 0); }
    bool value(double x) { return op.receive(1, engine.factory.makeFloat(x), state); }

    optest::Engine engine;
    FakeGraph graph;
    // The operator is given the graph's address, so it is declared after the graph and destroyed
    // before it.
    operators::PluginAutomationOperator op{
        1, 1, operators::types::mixerParameter, nullptr, engine.common, &graph, nullptr};
    dataflow::CallState state = optest::Engine::tickAt(0);
    std::vector<FakeGraph::Set> sets;
};

using Set = FakeGraph::Set;

} // namespace

TEST(PluginAutomationOperator, AChangeLandsAtTheEndOfItsTickWhenTheLatencyIsShorterThanTheSlice)
{
    AutomationRig rig;
    rig.op.getParameterAttribute().setValue(3);
    rig.block(512);
    rig.tick();
    EXPECT_TRUE(rig.value(0.25));
    EXPECT_TRUE(rig.graph.sets.empty());
    rig.endTick();
    EXPECT_EQ(rig.graph.sets, (std::vector<Set>{{3, 0.25f}}));
    EXPECT_EQ(rig.op.getNumPending(), 0);
}

TEST(PluginAutomationOperator, ALongLatencyWaitsForTheSliceInWhichItsRestFallsBelowTheSliceLength)
{
    AutomationRig rig;
    rig.op.getParameterAttribute().setValue(1);
    // 700 exceeds one slice of 512, so the change must outlast the first slice; after it 700 - 512
    // is below 512 and the change may land.
    rig.graph.latency = 700;
    rig.block(512);
    rig.tick();
    rig.value(0.5);
    rig.endTick();
    EXPECT_TRUE(rig.graph.sets.empty());

    rig.block(512); // 188 samples left
    rig.tick();
    rig.endTick();
    EXPECT_EQ(rig.graph.sets, (std::vector<Set>{{1, 0.5f}}));
}

TEST(PluginAutomationOperator, AChangeMadeWhileTheGraphIsEditedLandsAtALaterTick)
{
    AutomationRig rig;
    rig.op.getParameterAttribute().setValue(2);
    rig.block(512);
    rig.tick();
    rig.graph.busy = true;
    rig.value(1.0);
    rig.endTick();
    rig.tick();
    rig.endTick();
    EXPECT_TRUE(rig.graph.sets.empty());
    // Failing to enter the graph keeps the change queued instead of losing it, even after two
    // ended ticks.
    EXPECT_EQ(rig.op.getNumPending(), 1);

    rig.graph.busy = false;
    rig.tick();
    rig.endTick();
    EXPECT_EQ(rig.graph.sets, (std::vector<Set>{{2, 1.0f}}));
}

TEST(PluginAutomationOperator, NodeZeroIgnoresValuesAndANewNodeDiscardsWhatWaits)
{
    AutomationRig rig;
    rig.op.getPluginAttribute().setValue(0);
    rig.block(512);
    rig.tick();
    rig.value(0.5);
    EXPECT_EQ(rig.op.getNumPending(), 0);

    rig.op.getPluginAttribute().setValue(10);
    // 5000 is far above the slice of 512, so both values stay queued, the second not replacing the
    // first.
    rig.graph.latency = 5000;
    rig.tick();
    rig.value(0.5);
    rig.value(0.75);
    EXPECT_EQ(rig.op.getNumPending(), 2);
    rig.op.getPluginAttribute().setValue(11);
    rig.tick();
    EXPECT_EQ(rig.op.getNumPending(), 0);

    rig.op.getPluginAttribute().setValue(10);
    rig.tick();
    rig.value(0.5);
    rig.op.resetRunState();
    EXPECT_EQ(rig.op.getNumPending(), 0);
}

TEST(PluginAutomationOperator, TheParameterInletTruncatesAndTheInletsRefuseOutOfRangeValues)
{
    AutomationRig rig;
    rig.block(512);
    rig.tick();
    EXPECT_TRUE(rig.op.receive(0, rig.engine.factory.makeFloat(7.9), rig.state));
    EXPECT_EQ(rig.op.getParameterAttribute().getValue(), 7);
    rig.value(0.125);
    rig.endTick();
    EXPECT_EQ(rig.graph.sets, (std::vector<Set>{{7, 0.125f}}));

    EXPECT_FALSE(rig.op.receive(0, rig.engine.factory.makeInt(-1), rig.state));
    EXPECT_FALSE(rig.value(1.5));
    EXPECT_EQ(rig.op.getParameterAttribute().getValue(), 7);
    EXPECT_EQ(rig.engine.consoleTexts().size(), 2u);

    // An index the node does not have is dropped silently.
    rig.op.getParameterAttribute().setValue(8);
    // Index 8 was written straight to the attribute, so the graph is what turns it down. Unlike a
    // change held up by a busy graph, it is not kept for another try.
    rig.value(0.5);
    rig.endTick();
    EXPECT_EQ(rig.graph.sets.size(), 1u);
    EXPECT_EQ(rig.op.getNumPending(), 0);
}

TEST(PluginAutomationOperator, At2048WaitingChangesTheNewestAreDroppedWithoutAllocating)
{
    AutomationRig rig;
    rig.op.getParameterAttribute().setValue(0);
    // With this latency nothing falls due within a slice of 512, so the 3000 sends can only pile
    // up against the limit.
    rig.graph.latency = 1 << 30;
    rig.block(512);
    rig.tick();
    // Made before counting starts, so that creating the value is not part of the measurement.
    const auto* half = rig.engine.factory.makeFloat(0.5);

    HeapCounter heap;
    for (int n = 0; n < 3000; ++n)
        rig.op.receive(1, half, rig.state);
    rig.endTick();
    rig.block(512);
    if (HeapCounter::isAvailable())
    {
        EXPECT_EQ(heap.allocations(), 0);
        EXPECT_EQ(heap.locks(), 0);
    }
    EXPECT_EQ(rig.op.getNumPending(), operators::PluginAutomationOperator::maxPending);
}
