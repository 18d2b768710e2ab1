/*
 * Runs undoable edits of a patch through perform, undo and a further perform, which is the redo,
 * and compares the patch after the steps. The actions are given ids, not operators, so whatever an
 * undo or redo recreates must come back under its old id for the next step to find it. Later tests
 * add what surrounds an action: melding many small changes into one step, and a history that
 * undoes and redoes an action wrapped to announce itself.
 */
#include "PatchFixture.h"

#include "foundation/undo/MeldableAction.h"
#include "foundation/undo/NotifyAction.h"
#include "foundation/undo/UndoHistory.h"
#include "patch/operators/Initialiser.h"
#include "patch/PatchActions.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/AttrString.h"

using namespace patchtest;
using patch::CableId;

namespace
{

class PatchActionsTest : public PatchFixture
{
protected:
    // Lists names in the stacking order of the given parent, so comparing the result checks places
    // as well as presence.
    std::vector<std::string> names(int parentId = 0)
    {
        std::vector<std::string> result;
        for (auto* op : patch->getOperatorsIn(parentId))
            result.push_back(op->getName().toStdString());
        return result;
    }

    /** Five operators named A to E at the root. */
    void addFive()
    {
        // In an empty patch these get the ids 1 to 5, which the tests rely on: 3 is C, and {2, 4}
        // are B and D.
        for (auto name : {"A", "B", "C", "D", "E"})
            add(plainType)->getNameAttribute()->setValue(name);
    }
};

} // namespace

TEST_F(PatchActionsTest, AddUndoRedoRecreatesTheSameIdAndSerial)
{
    const int id = patch->nextFreeId();
    auto action =
        makeAddModuleAction(*patch, id, plainType, 0, -1, 10, 20,
                            std::shared_ptr<const module::Initialiser>(module::makeNameInitialiser("x")));
    CollectionLog log;
    patch->addOpCollectionListener(&log);

    ASSERT_TRUE(action->perform());
    // Read after the first `perform`, as the operator does not exist earlier; the redo must bring
    // back this serial, not a new one.
    const int serial = patch->findOperator(id)->getSerial();
    EXPECT_EQ(patch->findOperator(id)->getName(), "x");
    EXPECT_EQ(patch->findOperator(id)->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(10, 20));

    EXPECT_TRUE(action->undo());
    EXPECT_FALSE(patch->hasOperator(id));
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(patch->findOperator(id)->getSerial(), serial);
    EXPECT_EQ(patch->findOperator(id)->getName(), "x");

    // One event per step and none doubled: added, removed by the undo, added again by the redo.
    EXPECT_EQ(log.events, (std::vector<std::string>{"+op 1", "-op 1", "+op 1"}));
    // `log` is a local of this test, so it must leave the patch, which lives longer.
    patch->removeOpCollectionListener(&log);
}

TEST_F(PatchActionsTest, AnAddWhoseIdWasTakenReportsFalse)
{
    // Id 1 is still free when the action is made; the `add` below takes it before `perform` runs.
    auto action = makeAddModuleAction(*patch, 1, plainType, 0, -1, 0, 0, nullptr);
    add(plainType);
    EXPECT_FALSE(action->perform());
}

TEST_F(PatchActionsTest, DeleteUndoRestoresPlaceStateIdAndSerial)
{
    addFive();
    auto* c = patch->findOperator(3);
    // Info and bounds are set to values of their own, so an operator recreated with defaults would
    // not pass for the restored one.
    c->getInfoAttribute()->setValue("note");
    c->getGraphBounds()->setBounds({40, 50, 100, 30});
    const int serial = c->getSerial();
    auto action = makeDeleteModuleAction(*patch, 3);

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "D", "E"}));
    ASSERT_TRUE(action->undo());
    // C returns to third place, between B and D, and not to the end of the list.
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

    auto* back = patch->findOperator(3);
    EXPECT_EQ(back->getSerial(), serial);
    EXPECT_EQ(back->getInfoAttribute()->getValue(), "note");
    EXPECT_EQ(back->getGraphBounds()->getBounds(), juce::Rectangle<int>(40, 50, 100, 30));

    ASSERT_TRUE(action->perform());
    EXPECT_FALSE(patch->hasOperator(3));
}

TEST_F(PatchActionsTest, AMacroLeavesWithItsContentsAndCablesAndComesBackWholeEachTime)
{
    // Whether the deleted operators are handed over after each deletion, as the runtime
    // takes them, or stay with the patch until it goes.
    for (const bool handOver : {true, false})
    {
        SCOPED_TRACE(handOver ? "handed over after each deletion" : "left with the patch");
        // Drops the previous round's patch first, so none of its operators is counted in `before`.
        patch.reset();
        openPatch(std::make_unique<TestFactory>(common));
        const int before = liveTestOps;

        auto* outside = add(plainType);
        const int macro = add(macroType)->getId();
        const int inlet = add(dataInletModule, macro)->getId();
        const int first = add(plainType, macro)->getId();
        const int second = add(plainType, macro)->getId();
        patch->findOperator(second)->getNameAttribute()->setValue("second");
        const CableId along(first, 0, second, 1, 0);
        patch::CableConfig route;
        route.setAutomatic(false);
        route.setPoints({{5, 6}});
        // Enters the macro from outside: the target is the macro itself, and the inlet is named by
        // the id of the inlet operator within. The cable therefore fits again only if that
        // operator gets its old id back.
        ASSERT_TRUE(patch->addCable(CableId(outside->getId(), 0, macro, inlet, 0)));
        ASSERT_TRUE(patch->addCable(CableId(inlet, 0, first, 0, 0)));
        ASSERT_TRUE(patch->addCable(along, route));
        const auto cables = patch->getCables();
        const std::vector<int> inner{inlet, first, second};
        const int secondSerial = patch->findOperator(second)->getSerial();
        patch->takeCreatedOperators();

        auto action = makeDeleteModuleAction(*patch, macro);

        // From the second round on, the action deletes what its own undo rebuilt, so a loss in
        // saving or restoring would show.
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            ASSERT_TRUE(action->perform());
            EXPECT_EQ(idsIn(0), std::vector<int>{outside->getId()});
            for (int id : inner)
                EXPECT_FALSE(patch->hasOperator(id)) << id;
            EXPECT_TRUE(patch->getCables().empty());

            if (handOver)
            {
                // The four are the macro, its inlet and the two plain operators. The returned
                // operators die with this statement, leaving `outside` as the one alive.
                EXPECT_EQ(patch->takeDeletedOperators().size(), 4u);
                EXPECT_EQ(liveTestOps - before, 1);
            }

            // After a handover the deleted operators are gone, so the undo has to rebuild them
            // from what the action kept.
            ASSERT_TRUE(action->undo());
            auto* back = patch->findOperator(macro);
            ASSERT_NE(back, nullptr);
            EXPECT_EQ(idsIn(0), (std::vector<int>{outside->getId(), macro}));
            EXPECT_EQ(idsIn(macro), inner);
            EXPECT_EQ(patch->findOperator(first)->getParent(), back);
            EXPECT_TRUE(back->getInlets()->contains(inlet));
            EXPECT_EQ(patch->findOperator(second)->getName(), "second");
            EXPECT_EQ(patch->findOperator(second)->getSerial(), secondSerial);
            EXPECT_EQ(patch->getCables(), cables);
            EXPECT_EQ(patch->getCableConfig(along), route);
        }

        // Deleted once more: the patch still owns what it holds in its deleted set.
        ASSERT_TRUE(action->perform());
        patch.reset();
        // `action` still exists here, so the equal count also shows that it keeps no operator
        // alive.
        EXPECT_EQ(liveTestOps, before);
    }
}

TEST_F(PatchActionsTest, RemovingACableAndUndoingBringsBackItsManualPoints)
{
    add(plainType);
    add(plainType);
    const CableId cable(1, 0, 2, 0, 0);
    patch::CableConfig route;
    route.setAutomatic(false);
    route.setPoints({{1, 2}, {3, 4}});

    auto addAction = makeAddCableAction(*patch, cable, route);
    ASSERT_TRUE(addAction->perform());
    // The cable is there already, so adding it a second time reports false.
    EXPECT_FALSE(makeAddCableAction(*patch, cable, route)->perform());

    auto removeAction = makeRemoveCableAction(*patch, cable);
    ASSERT_TRUE(removeAction->perform());
    EXPECT_EQ(patch->getCables().count(cable), 0u);
    ASSERT_TRUE(removeAction->undo());
    // The whole route must return; a cable restored with a default route would fail here.
    EXPECT_EQ(patch->getCableConfig(cable), route);
    ASSERT_TRUE(removeAction->perform());
    EXPECT_TRUE(patch->getCables().empty());
}

TEST_F(PatchActionsTest, GraphBoundsChangesOfOneModuleMeldIntoOneStep)
{
    add(plainType);
    add(plainType);
    auto start = patch->findOperator(1)->getGraphBounds()->getBounds();
    auto first = makeSetGraphBoundsAction(*patch, 1, start, start.translated(1, 0));
    ASSERT_TRUE(first->perform());

    for (int i = 2; i <= 10; ++i)
    {
        // Each change starts where the last one ended: for i = 2 from 1 to 2, for i = 10 from 9 to
        // 10. Melded, `first` covers 0 to 10.
        auto later = makeSetGraphBoundsAction(*patch, 1, start.translated(i - 1, 0), start.translated(i, 0));
        ASSERT_TRUE(later->perform());
        ASSERT_TRUE(first->asMeldable()->canMeldWith(later->asMeldable()));
        first->asMeldable()->meldWith(later->asMeldable());
    }

    // The same kind of change, but of module 2: melding it would lose track of which module to
    // restore.
    auto other = makeSetGraphBoundsAction(*patch, 2, start, start.translated(5, 5));
    EXPECT_FALSE(first->asMeldable()->canMeldWith(other->asMeldable()));

    // One undo goes back over all ten changes, and the redo goes straight to 10, not to the 1 that
    // `first` was made with.
    ASSERT_TRUE(first->undo());
    EXPECT_EQ(patch->findOperator(1)->getGraphBounds()->getBounds(), start);
    ASSERT_TRUE(first->perform());
    EXPECT_EQ(patch->findOperator(1)->getGraphBounds()->getBounds(), start.translated(10, 0));
}

TEST_F(PatchActionsTest, RenameAndInfoPerformUndoAndRedo)
{
    add(plainType)->getNameAttribute()->setValue("old");
    auto rename = makeRenameModuleAction(*patch, 1, "new");
    auto info = makeSetModuleInfoAction(*patch, 1, "text");

    ASSERT_TRUE(rename->perform() && info->perform());
    EXPECT_EQ(patch->findOperator(1)->getName(), "new");
    EXPECT_EQ(patch->findOperator(1)->getInfoAttribute()->getValue(), "text");
    // Undone in the reverse of the order performed; `&&` runs its left side first.
    ASSERT_TRUE(info->undo() && rename->undo());
    EXPECT_EQ(patch->findOperator(1)->getName(), "old");
    EXPECT_TRUE(patch->findOperator(1)->getInfoAttribute()->getValue().isEmpty());
    ASSERT_TRUE(rename->perform());
    EXPECT_EQ(patch->findOperator(1)->getName(), "new");

    // With the operator gone there is nothing to rename back, and the undo still reports success.
    patch->deleteOperator(1);
    EXPECT_TRUE(rename->undo());
}

TEST_F(PatchActionsTest, RenamingToTheCurrentNameNotifiesNobody)
{
    // The attribute takes over the notifier, so the count lives in the test and is reached through
    // a pointer.
    struct Counter : Attribute::Notifier
    {
        int* count;
        void notify(Attribute&) override { ++*count; }
    };
    int count = 0;
    auto* op = add(plainType);
    auto notifier = std::make_unique<Counter>();
    notifier->count = &count;
    op->getNameAttribute()->addNotifier(std::move(notifier));

    // Success and change are separate: the rename reports true although nobody is told.
    EXPECT_TRUE(makeRenameModuleAction(*patch, 1, op->getName())->perform());
    EXPECT_EQ(count, 0);
}

TEST_F(PatchActionsTest, StackingOrderMovesKeepRelativeOrderAndUndo)
{
    struct Case
    {
        // A place in the list as it stands before the move, with 5 meaning the end. Target 2 is in
        // front of C, giving A, B, D, C, E; target 1, in front of B itself, gives the same.
        int target;
        std::vector<std::string> expected;
    };

    for (auto& c : {Case{0, {"B", "D", "A", "C", "E"}}, Case{5, {"A", "C", "E", "B", "D"}},
                    Case{2, {"A", "B", "D", "C", "E"}}, Case{1, {"A", "B", "D", "C", "E"}}})
    {
        // Starts each case from an empty patch whose ids begin at 1 again, so {2, 4} are B and D
        // every time.
        patch->clear();
        patch->takeDeletedOperators();
        patch->setDefault();
        addFive();

        auto action = makeSetOpsZAction(*patch, {2, 4}, 0, c.target);
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(names(), c.expected) << "target " << c.target;
        ASSERT_TRUE(action->undo());
        EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D", "E"})) << "target " << c.target;
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(names(), c.expected) << "target " << c.target;
    }
}

TEST_F(PatchActionsTest, StackingOrderWorksInsideAMacro)
{
    auto* macro = add(macroType);
    for (auto name : {"A", "B", "C"})
        add(plainType, macro->getId())->getNameAttribute()->setValue(name);

    // The macro has id 1, so A, B and C are 2, 3 and 4. Target 3 is the end of the macro's own
    // list, which puts A last.
    auto action = makeSetOpsZAction(*patch, {2}, macro->getId(), 3);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(names(macro->getId()), (std::vector<std::string>{"B", "C", "A"}));
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(names(macro->getId()), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(PatchActionsTest, AStackingOrderChangeRunsThroughTheHistoryAndAnnouncesEachStep)
{
    // Declared before `history`, which is built on it, so it is destroyed after it.
    struct Flag : UndoHistory::ModifiedFlag
    {
        bool isSet() const override { return value; }
        void set(bool modified) override { value = modified; }
        bool value = false;
    } flag;
    struct Counter : Broadcaster::Listener
    {
        void broadcasterChanged(Broadcaster&) override { ++count; }
        int count = 0;
    } counter;

    addFive();
    UndoHistory history(flag, [] { return 0u; });
    patch->getZOrderBroadcaster().addListener(&counter);

    // The inner action changes the order; the wrapper adds the announcement.
    std::shared_ptr<AbstractAction> action =
        makeNotifyAction(patch->getZOrderBroadcaster(), makeSetOpsZAction(*patch, {2, 4}, 0, 0));
    // The test performs the action itself, and `add` just records it: performing, undoing and
    // redoing make the 3 announcements counted below, where a further run inside `add` would make
    // 4.
    ASSERT_TRUE(action->perform());
    history.add(action, false);
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "D", "A", "C", "E"}));

    ASSERT_TRUE(history.undo());
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
    ASSERT_TRUE(history.redo());
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "D", "A", "C", "E"}));
    EXPECT_EQ(counter.count, 3);
    patch->getZOrderBroadcaster().removeListener(&counter);
}
