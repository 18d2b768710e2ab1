/*
 * Checks how three pieces of selection state follow edits of one patch: the selected operator ids,
 * the inspected operator derived from them, and the selected cables with their nodes. The fixture
 * puts a counter on each, so a test can tell an announced change from a silent one. The last test
 * goes the other way and lets a search for an operator drive the rack's level and the selection.
 */
#include "PatchFixture.h"
#include "Recorders.h"

#include "foundation/undo/ActionHandler.h"
#include "patch/operators/OperatorSelection.h"
#include "patch/settings/RackSettings.h"

using namespace patchtest;
using patch::CableId;

namespace
{

class OperatorSelectionTest : public PatchFixture
{
protected:
    void SetUp() override
    {
        selection = std::make_unique<OperatorSelection>(*patch);
        inspected = std::make_unique<InspectedModule>(*patch, *selection);
        cables = std::make_unique<SelectedCables>(patch->getCableDisposer());
        selection->addListener(&selectionCounter);
        inspected->addListener(&inspectedCounter);
        cables->addListener(&cableCounter);
    }

    // Listeners leave while all three objects are alive; the objects then go in reverse order of
    // their making, since `inspected` was built on `selection`.
    void TearDown() override
    {
        cables->removeListener(&cableCounter);
        inspected->removeListener(&inspectedCounter);
        selection->removeListener(&selectionCounter);
        cables.reset();
        inspected.reset();
        selection.reset();
    }

    std::unique_ptr<OperatorSelection> selection;
    std::unique_ptr<InspectedModule> inspected;
    std::unique_ptr<SelectedCables> cables;
    Counter selectionCounter, inspectedCounter, cableCounter;
};

} // namespace

TEST_F(OperatorSelectionTest, OnlyADifferentArrayIsAnnounced)
{
    // Order counts: {5, 3} and {3, 5} hold the same ids but are both announced, while setting {3,
    // 5} again is not.
    selection->setSelection({5, 3});
    selection->setSelection({3, 5});
    EXPECT_EQ(selectionCounter.count, 2);
    selection->setSelection({3, 5});
    EXPECT_EQ(selectionCounter.count, 2);

    // Adding an id that is selected already moves it to the end, {3, 5} becoming {5, 3}, and that
    // counts as a change.
    selection->addToSelection(3);
    EXPECT_EQ(selection->getSelectionSubject(), (std::vector<int>{5, 3}));
    EXPECT_EQ(selectionCounter.count, 3);

    // Id 9 is not selected and the second `clear` finds nothing, so the first `clear` alone raises
    // the count from 3 to 4.
    selection->remove(9);
    selection->clear();
    selection->clear();
    EXPECT_EQ(selectionCounter.count, 4);
}

TEST_F(OperatorSelectionTest, TheInspectedModuleFollowsASingleSelection)
{
    auto* a = add(plainType);
    auto* b = add(plainType);

    selection->setSelection({a->getId(), b->getId()});
    EXPECT_EQ(inspected->getOperator(), nullptr);
    selection->setSelection({b->getId()});
    EXPECT_EQ(inspected->getOperator(), b);
    EXPECT_EQ(inspectedCounter.count, 1);

    // The selection's count stays at the 2 of the two `setSelection` calls, yet `inspected` turns
    // null and announces it by itself.
    patch->deleteOperator(b->getId());
    EXPECT_TRUE(selection->isEmpty());
    EXPECT_EQ(selectionCounter.count, 2) << "the selection drops a removed operator silently";
    EXPECT_EQ(inspected->getOperator(), nullptr);
    EXPECT_EQ(inspectedCounter.count, 2);
}

TEST_F(OperatorSelectionTest, RemovingACableDropsItAndItsNodesWithOneAnnouncement)
{
    add(plainType);
    add(plainType);
    const CableId cable(1, 0, 2, 0, 0);
    patch->addCable(cable);

    cables->selectNodes({{cable, 0}, {cable, 2}}, true);
    EXPECT_TRUE(cables->containsCable(cable));
    EXPECT_EQ(cables->getNodesOfCable(cable), (std::set<int>{0, 2}));
    // Taken after `selectNodes`, so the check below does not depend on how often selecting
    // announces.
    const int before = cableCounter.count;

    patch->removeCable(cable);
    EXPECT_FALSE(cables->containsCable(cable));
    EXPECT_TRUE(cables->getNodes().empty());
    EXPECT_EQ(cableCounter.count, before + 1);

    cables->clear();
    EXPECT_EQ(cableCounter.count, before + 1);
}

TEST_F(OperatorSelectionTest, LocatingAnOperatorSwitchesTheLevelUndoablyAndSelectsIt)
{
    RackSettings rack;
    RecordingHandler handler;
    auto* macro = add(macroType);
    auto* inner = add(plainType, macro->getId());
    auto* outer = add(plainType);

    locateOperatorInGraph(inner->getId(), *patch, rack, *selection, handler);
    EXPECT_EQ(rack.getLayer(), macro->getId());
    EXPECT_EQ(selection->getSelectionSubject(), (std::vector<int>{inner->getId()}));
    ASSERT_EQ(handler.history.size(), 1u);
    ASSERT_TRUE(handler.history[0]->undo());
    EXPECT_EQ(rack.getLayer(), 0);

    // The undo has put the rack back on level 0, where `outer` lies, so no level switch enters the
    // history.
    locateOperatorInGraph(outer->getId(), *patch, rack, *selection, handler);
    EXPECT_EQ(handler.history.size(), 1u);
    EXPECT_EQ(selection->getSelectionSubject(), (std::vector<int>{outer->getId()}));

    // No operator has id 99: the selection stays as it was.
    locateOperatorInGraph(99, *patch, rack, *selection, handler);
    EXPECT_EQ(selection->getSelectionSubject(), (std::vector<int>{outer->getId()}));
}
