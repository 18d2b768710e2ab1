/*
 * Tests what the rack's context does for the page on behalf of its canvas: switching the cable
 * edit mode and routing cables automatically. Both tests build two operators joined by one cable
 * on a real core, then call the context and read the result back from the settings, the
 * selections, the patch and the undo history.
 */
#include "graph_editor/RackContext.h"
#include "patch/cables/CableConfig.h"
#include "patch/descriptors/TypeId.h"
#include "patch/pins/Pins.h"

#include "RackRig.h"

namespace
{

struct ModeCase
{
    int from, to;
    bool selectionKept, cablesKept, nodesKept;
};

class RackContextTest : public rackrig::RackTest
{
};

} // namespace

TEST_F(RackContextTest, ChangingTheCableEditModeClearsWhatTheOtherModeSelected)
{
    auto* a = add(operators::types::thruData, {0, 0, 100, 30});
    auto* b = add(operators::types::thruData, {0, 200, 100, 30});
    const patch::CableId cable{a->getId(), a->getOutlets()->getKey(0), b->getId(), b->getInlets()->getKey(0),
                               0};
    ASSERT_TRUE(patch().addCable(cable));
    patch().broadcast();
    auto& cables = core->getEditorState().getSelectedCables();

    const ModeCase cases[] = {
        {0, 1, false, true, false}, // into node editing: the nodes go, the cables stay
        {1, 0, false, false, false},
        {0, 0, true, true, true}, // the mode it already has: nothing changes
        {1, 1, true, true, true},
    };
    for (const auto& c : cases)
    {
        // The starting mode is set straight on the settings and the selections are filled after
        // it, so whatever is missing later was cleared by the context's own switch.
        settings().setCableEditMode(c.from);
        selection().setSelection({a->getId()});
        cables.setSelection({cable});
        cables.setNodes({{cable, 0}});

        services->setCableEditMode(c.to);
        EXPECT_EQ(settings().getCableEditMode(), c.to);
        EXPECT_EQ(selection().contains(a->getId()), c.selectionKept) << c.from << " -> " << c.to;
        EXPECT_EQ(cables.containsCable(cable), c.cablesKept) << c.from << " -> " << c.to;
        EXPECT_EQ(cables.containsNode(cable, 0), c.nodesKept) << c.from << " -> " << c.to;
    }
}

TEST_F(RackContextTest, AutoRoutingThroughTheContextReachesThePagesCanvasAsOneStep)
{
    auto* a = add(operators::types::thruData, {0, 0, 100, 30});
    auto* b = add(operators::types::thruData, {0, 200, 100, 30});
    const patch::CableId cable{a->getId(), a->getOutlets()->getKey(0), b->getId(), b->getInlets()->getKey(0),
                               0};
    patch::CableConfig manual;
    manual.setAutomatic(false);
    ASSERT_TRUE(patch().addCable(cable, manual));
    patch().broadcast();
    // Counting undoes and redoes the whole history, so it ends where it began and can be repeated
    // between steps.
    const int before = undoSteps();

    // Without a canvas the request must do nothing: the cable stays manual and no undo step
    // appears.
    services->canvas = nullptr;
    services->autoRouteCables({cable});
    EXPECT_FALSE(patch().getCableConfig(cable).isAutomatic());
    EXPECT_EQ(undoSteps(), before);

    services->canvas = rack.get();
    services->autoRouteCables({cable});
    EXPECT_TRUE(patch().getCableConfig(cable).isAutomatic());
    EXPECT_EQ(undoSteps(), before + 1);
}
