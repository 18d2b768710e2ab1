/*
 * Covers how a cable's drawn route is computed and how changes to it are undone, merged and
 * announced. An automatic route is derived from the two end positions alone, while a manual one
 * runs through stored points. The undoable actions reach the configuration through an accessor
 * made from a cable id and the patch, so tests read results back from the patch. Two separate
 * pieces complete it: a wrapper that notifies a listener hub after an action, and the debugger's
 * on and off switch.
 */
#include "PatchFixture.h"
#include "Recorders.h"

#include "foundation/undo/MeldableAction.h"
#include "patch/cables/CableConfig.h"
#include "patch/dataflow/Debugger.h"

using namespace patchtest;
using patch::CableConfig;
using patch::CableId;
using Points = CableConfig::Points;

namespace
{

class CableConfigTest : public PatchFixture
{
protected:
    void SetUp() override
    {
        // The cables below name operators 1, 2 and 3, so these three must exist before the cables
        // are added.
        for (int i = 0; i < 3; ++i)
            add(plainType);

        patch->addCable(first);
        patch->addCable(second);
    }

    const CableId first{1, 0, 2, 0, 0};
    const CableId second{1, 0, 3, 0, 0};
};

} // namespace

TEST(CableRoute, AutomaticRoutesFollowTheEndsPositions)
{
    struct Case
    {
        const char* name;
        juce::Point<int> outlet, inlet;
        Points expected;
    };

    // Each route leaves the outlet downwards and enters the inlet from above. Near or lower inlets
    // use offsets of 7 and 8, as in y = 100 - 8 = 92. An inlet above and to the side uses 12 at
    // both ends, so -50 becomes -62. One straight above needs a detour to the left: 10 down, 10
    // aside, up to x = 2 - 10 = -8, then over the inlet at y = -60 and down into it.
    const Case cases[] = {
        {"inlet below", {0, 0}, {0, 100}, {{0, 0}, {0, 7}, {0, 92}, {0, 100}}},
        {"very close", {0, 0}, {2, -3}, {{0, 0}, {0, 7}, {2, -11}, {2, -3}}},
        {"above and aside", {0, 0}, {20, -50}, {{0, 0}, {0, 12}, {20, -62}, {20, -50}}},
        {"straight above",
         {0, 0},
         {2, -50},
         {{0, 0}, {0, 10}, {-10, 10}, {-10, 0}, {-8, -50}, {-8, -60}, {2, -60}, {2, -50}}},
    };

    CableConfig automatic;

    for (auto& c : cases)
        EXPECT_EQ(automatic.computeRoute(c.outlet, c.inlet), c.expected) << c.name;
}

TEST(CableRoute, AManualRouteRunsThroughItsPoints)
{
    CableConfig manual;
    manual.setAutomatic(false);
    EXPECT_EQ(manual.computeRoute({0, 0}, {5, 5}), (Points{{0, 0}, {5, 5}}));

    manual.setPoints({{1, 1}, {2, 2}});
    EXPECT_EQ(manual.computeRoute({0, 0}, {5, 5}), (Points{{0, 0}, {1, 1}, {2, 2}, {5, 5}}));

    // Setting the manual mode discards the stored points even when the cable is already manual, so
    // points have to be set after the mode.
    manual.setAutomatic(false);
    EXPECT_TRUE(manual.getPoints().empty());
}

TEST_F(CableConfigTest, SwitchingToAutomaticAndUndoingRestoresThePoints)
{
    auto& config = patch->getCableConfig(first);
    config.setAutomatic(false);
    config.setPoints({{7, 8}});

    // Undoing must bring back the points as well as the mode, since an automatic cable does not
    // use them and switching back to manual alone would leave none.
    auto action = CableConfig::makeSetCableAuto(patch::cableConfigAccessor(first, *patch), true);
    ASSERT_TRUE(action->perform());
    EXPECT_TRUE(patch->getCableConfig(first).isAutomatic());
    ASSERT_TRUE(action->undo());
    EXPECT_FALSE(patch->getCableConfig(first).isAutomatic());
    EXPECT_EQ(patch->getCableConfig(first).getPoints(), (Points{{7, 8}}));
}

TEST_F(CableConfigTest, PointEditsOfOneCableMeldAndOfTwoCablesDoNot)
{
    patch->getCableConfig(first).setAutomatic(false);
    auto edit = [&](const CableId& cable, Points from, Points to)
    {
        return std::shared_ptr<AbstractAction>(
            CableConfig::makeSetCableManualPoints(patch::cableConfigAccessor(cable, *patch), from, to));
    };

    // Each edit carries the points before and after it, and b starts where a ended. The edit of
    // the second cable is never performed; it only serves the comparison.
    auto a = edit(first, {}, {{1, 1}});
    auto b = edit(first, {{1, 1}}, {{2, 2}});
    auto c = edit(second, {}, {{3, 3}});
    ASSERT_TRUE(a->perform() && b->perform());

    ASSERT_TRUE(a->asMeldable()->canMeldWith(b->asMeldable()));
    EXPECT_FALSE(a->asMeldable()->canMeldWith(c->asMeldable()));
    // Both edits have already been performed, so melding changes only what a remembers: its own
    // start, no points, and b's end, {2, 2}. One undo therefore skips the intermediate {1, 1}, and
    // performing again goes straight to {2, 2}.
    a->asMeldable()->meldWith(b->asMeldable());

    ASSERT_TRUE(a->undo());
    EXPECT_TRUE(patch->getCableConfig(first).getPoints().empty());
    ASSERT_TRUE(a->perform());
    EXPECT_EQ(patch->getCableConfig(first).getPoints(), (Points{{2, 2}}));
}

TEST_F(CableConfigTest, TheNotifyWrapperAnnouncesTheCablesAfterEachSuccess)
{
    struct Recorder : patch::CableChangeEvents::Events
    {
        void cablesChanged(const std::vector<CableId>& cables) override { calls.push_back(cables); }
        std::vector<std::vector<CableId>> calls;
    } recorder;

    patch::CableChangeEvents hub;
    hub.addListener(&recorder);
    auto inner = std::shared_ptr<AbstractAction>(
        CableConfig::makeSetCableAuto(patch::cableConfigAccessor(first, *patch), false));
    auto wrapped = CableConfig::makeNotifyWrapper(hub, {first}, inner);

    // Perform and undo each announce the cable once, which gives the two identical entries below.
    ASSERT_TRUE(wrapped->perform() && wrapped->undo());
    EXPECT_EQ(recorder.calls, (std::vector<std::vector<CableId>>{{first}, {first}}));
    hub.removeListener(&recorder);
}

TEST(CableDebugger, SettingThePresentValueDoesNotBroadcast)
{
    patch::Debugger debugger;
    Counter counter;
    debugger.addListener(&counter);

    // The debugger starts disabled, so this call changes nothing and must stay silent. The next
    // one is a real change and broadcasts once.
    debugger.setEnabled(false);
    EXPECT_EQ(counter.count, 0);
    debugger.setEnabled(true);
    EXPECT_EQ(counter.count, 1);
    debugger.removeListener(&counter);
}
