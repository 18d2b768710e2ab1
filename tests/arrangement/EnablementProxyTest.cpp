/*
 * Checks the on/off switch that sequencer lanes and automation lanes offer through one proxy
 * interface. The fixture holds two step sequencers and one curve, and proxyFor() builds a lane
 * that names one of them by type and id and wraps it in a proxy. The tests change the source
 * directly or through undoable actions and read the state back through the proxy. Broadcasts are
 * counted after the subscriptions and then the butler have been dispatched.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/AutomationCurves.h"
#include "arrangement/EnablementProxy.h"
#include "arrangement/Lane.h"
#include "foundation/notification/AsyncButler.h"
#include "foundation/undo/AbstractAction.h"
#include "support/SequencerPatch.h"
#include "values/attributes/AsyncNotifier.h"
#include "values/attributes/AttributeSubscriptions.h"

#include <gtest/gtest.h>

using namespace arrange;
using arrangeTest::BroadcastCounter;

namespace
{

class EnablementProxyTest : public ::testing::Test
{
protected:
    EnablementProxyTest()
    {
        for (const int id : {5, 6})
        {
            auto* sequencer = rig.add(operators::types::monoStepSequencer, id);
            sequencer->enabled->addNotifier(std::make_unique<AsyncNotifier>());
            sequencers.push_back(sequencer);
        }
        curves.createCurve(3, "curve")->insertSegment(-1, 0.5, 0.5, 0);
    }

    std::unique_ptr<EnablementProxy> proxyFor(int type, int id)
    {
        // The factory takes a raw Lane pointer, so the fixture keeps the lane. Holding it by
        // unique_ptr keeps its address stable when the vector grows with the next call.
        lanes.push_back(std::make_unique<Lane>(type, id));
        return makeEnablementProxy(lanes.back().get(), rig.patch, curves, subscriptions);
    }

    testsupport::SequencerPatch rig;
    std::vector<testsupport::StubSequencer*> sequencers;
    zu::AsyncButler butler{nullptr};
    // Built from the butler, so it has to be declared after it; destruction then runs the other
    // way round.
    AutomationCurves curves{butler};
    AttributeSubscriptions subscriptions;
    std::vector<std::unique_ptr<Lane>> lanes;
};

} // namespace

TEST_F(EnablementProxyTest, OnlySequencerAndAutomationLanesHaveASwitch)
{
    const auto sequencer = proxyFor(Lane::sequencerLane, 5);
    const auto automation = proxyFor(Lane::automationLane, 3);
    ASSERT_NE(sequencer, nullptr);
    ASSERT_NE(automation, nullptr);
    // Ids 5 and 3 do exist here, so it is the unknown lane type that yields null.
    EXPECT_EQ(proxyFor(2, 5), nullptr);
    EXPECT_EQ(proxyFor(-1, 3), nullptr);
    EXPECT_EQ(makeEnablementProxy(nullptr, rig.patch, curves, subscriptions), nullptr);

    EXPECT_EQ(sequencer->getMappingTarget().getString("OwnerId"), "module-5");
    EXPECT_EQ(sequencer->getMappingTarget().getString("Attribute"), "enabled");
    EXPECT_EQ(automation->getMappingTarget().getString("OwnerId"), "curve-3");
    EXPECT_EQ(automation->getMappingTarget().getString("Attribute"), "enabled");
}

TEST_F(EnablementProxyTest, PowerOverThreeLanesWithTwoOffSwitchesThoseTwoOnAndUndoesBack)
{
    sequencers[0]->enabled->setValue(false);
    curves.find(3)->setEnabled(false);

    std::vector<std::unique_ptr<EnablementProxy>> proxies;
    proxies.push_back(proxyFor(Lane::sequencerLane, 5));
    proxies.push_back(proxyFor(Lane::automationLane, 3));
    proxies.push_back(proxyFor(Lane::sequencerLane, 6));

    std::vector<std::unique_ptr<BroadcastCounter>> broadcasts;
    for (auto& proxy : proxies)
        broadcasts.push_back(std::make_unique<BroadcastCounter>(*proxy));

    std::vector<bool> before;
    for (auto& proxy : proxies)
        before.push_back(proxy->isEnabled());
    EXPECT_EQ(before, (std::vector<bool>{false, false, true}));

    // What the toggle-power command does when any selected lane is off.
    std::vector<std::shared_ptr<AbstractAction>> actions;
    // Lane 6 is already on and gets no action, which is why its broadcast count must stay 0 below.
    for (auto& proxy : proxies)
        if (!proxy->isEnabled())
            actions.push_back(proxy->makeSetEnabledAction(true));
    ASSERT_EQ(actions.size(), 2u);
    for (auto& action : actions)
        ASSERT_TRUE(action->perform());

    for (auto& proxy : proxies)
        EXPECT_TRUE(proxy->isEnabled());

    // Each proxy hears of its own source's change on the message thread.
    subscriptions.dispatch();
    butler.dispatchChanges();
    EXPECT_EQ(broadcasts[0]->count, 1);
    EXPECT_EQ(broadcasts[1]->count, 1);
    EXPECT_EQ(broadcasts[2]->count, 0);

    // Undone in the reverse of the order performed, as a history would do it.
    for (auto it = actions.rbegin(); it != actions.rend(); ++it)
        ASSERT_TRUE((*it)->undo());
    for (size_t i = 0; i < proxies.size(); ++i)
        EXPECT_EQ(proxies[i]->isEnabled(), before[i]) << i;
    // The counters were built on the proxies, so they go while the proxies still exist.
    broadcasts.clear();
}

TEST_F(EnablementProxyTest, AnAutomationProxyOutlivesItsCurveQuietly)
{
    auto proxy = proxyFor(Lane::automationLane, 3);
    curves.removeCurve(3);
    EXPECT_FALSE(proxy->isEnabled());
    // The target still names the curve after its removal, so it cannot depend on the curve being
    // there.
    EXPECT_EQ(proxy->getMappingTarget().getString("OwnerId"), "curve-3");
    // Destroyed explicitly so that the proxy's cleanup runs inside the test with its curve already
    // gone.
    proxy.reset();
}
