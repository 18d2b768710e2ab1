/*
 * Checks the actions that create and delete modules, together with everything that hangs on a
 * module: cables, lanes, playlist columns and cells, and mappings. Modules and their surroundings
 * are set up directly through the rig, while the action under test mostly goes through its action
 * handler, so that undoLast() can take it back. The state is compared as text from snapshot(),
 * taken before, after and again after the undo. A sink provider for playlist cells is registered
 * for the life of each test, so that mappings can point at cells.
 */
#include "library/LibraryRig.h"

#include "arrangement/Lane.h"
#include "foundation/undo/CompoundAction.h"
#include "library/FragmentImport.h"
#include "library/LaneActions.h"
#include "library/ModuleActions.h"
#include "mappings/sinks/PlaySinkProvider.h"
#include "patch/descriptors/ModuleTypeInfo.h"

#include <gtest/gtest.h>

using namespace librarytest;

namespace
{

/** The launch grid's sinks as the mappings see them: every cell tag makes one. */
struct PlayCells : controller::SinkProvider
{
    juce::String getName() const override { return "Play"; }
    juce::String getOwnerId() const override { return "playCells"; }
    // Gives null for a tag that does not parse as a cell.
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override
    {
        return controller::parseCellTag(tag) ? std::make_unique<mappingstest::ValueSink>(tag, received)
                                             : nullptr;
    }

    std::vector<double> received;
};

class ModuleActionsTest : public ::testing::Test, public LibraryRig
{
protected:
    ModuleActionsTest() { world.sinks.add(playCells); }
    // playCells is a member of this class and is destroyed before the rig's world, so it has to
    // leave the sinks here. The mappings are cleared first, so that none still uses one of its
    // sinks when it goes.
    ~ModuleActionsTest() override
    {
        world.mappings->clear();
        world.sinks.remove(playCells);
    }

    PlayCells playCells;

    // Returns null if the module was not made. The check is an EXPECT because an ASSERT leaves the
    // function without a value and compiles only in functions returning void.
    Operator* create(operators::TypeId type, const module::Placement& placement = {}, int parentId = 0)
    {
        const int id = patch::allocateOperatorId(*patch);
        auto action = module::makeCreateModuleAction(id, type, *patch, parentId, placement, nullptr);
        EXPECT_TRUE(actions.performAction(action, false));
        return patch->findOperator(id);
    }
};

} // namespace

TEST_F(ModuleActionsTest, ANewModuleGoesToTheFirstFreeSpotAndASecondSequencerGetsANumber)
{
    auto* first = create(rig::monoSequencer);
    ASSERT_NE(first, nullptr);
    const auto label = operators::getShortName(rig::monoSequencer);
    EXPECT_EQ(first->getName(), label);
    EXPECT_EQ(first->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(10, 10));

    auto* second = create(rig::monoSequencer);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->getName(), label + " (2)");
    const int edge = first->getGraphBounds()->getBounds().getRight();
    // The right edge is rounded up to the next multiple of 10, and a gap of 10 is added: an edge
    // at 113 gives 120 and then 130, an edge at 110 stays and gives 120.
    EXPECT_EQ(second->getGraphBounds()->getBounds().getX(), (edge + 9) / 10 * 10 + 10)
        << "right of the first";

    // Each creation is a step of its own, so one undo removes only the second module.
    ASSERT_TRUE(actions.undoLast());
    EXPECT_EQ(numOperators(), 1);
}

TEST_F(ModuleActionsTest, APlacedModuleOnThePanelIsShownThereMoved)
{
    module::Placement placement;
    // With this set, the given position is used in place of the first free spot.
    placement.hasGraphPosition = true;
    placement.graphX = 300;
    placement.graphY = 200;
    placement.onPanel = true;
    placement.panelX = 5;
    placement.panelY = 6;

    auto* op = create(rig::panel, placement);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(op->getGraphBounds()->getBounds().getPosition(), juce::Point<int>(300, 200));
    EXPECT_TRUE(op->isShownOnPanel());
    // The placement gives only the position on the panel; the size of 70 by 70 comes from the
    // module type.
    EXPECT_EQ(op->getPanelBounds()->getBounds(), juce::Rectangle<int>(5, 6, 70, 70));
}

TEST_F(ModuleActionsTest, DeletingAMacroTakesEverythingHangingOnItInOneStep)
{
    auto* macro = add(rig::macro);
    auto* mapped = add(rig::mapped, macro->getId());
    auto* sequencer = add(rig::monoSequencer, macro->getId());
    auto* inner = add(rig::plain, macro->getId());
    // These two stay outside the macro, to show that deletion spares what does not belong to it.
    // Only the cable between them is deleted, because it is selected.
    auto* kept = add(rig::plain);
    auto* other = add(rig::plain);
    connect(sequencer, inner);
    connect(other, kept);

    ASSERT_TRUE(world.mappings->addMapping(mappingstest::ccTag(1, 1), mappingstest::attributeTag(7, "a"),
                                           true, nullptr));

    ASSERT_TRUE(
        module::makeAddLaneAction(lanes, arrange::Lane::sequencerLane, sequencer->getId(), -1)->perform());
    // A second lane, for a module that stays, shows that lanes are removed by module and not all
    // together.
    ASSERT_TRUE(module::makeAddLaneAction(lanes, arrange::Lane::sequencerLane, kept->getId(), -1)->perform());
    ASSERT_TRUE(playlist.makeAddColumnAction(sequencer->getId())->perform());
    ASSERT_TRUE(playlist.makeInsertRowAction(1, "Scene", pattern::rowColourForId(1), -1)->perform());
    ASSERT_TRUE(playlist.makeSetCellAction(1, sequencer->getId(), PlaylistCell{})->perform());

    // The id is kept as a number because the module leaves the patch, so its pointer must not be
    // used after the deletion.
    const int sequencerId = sequencer->getId();
    const auto before = snapshot();
    const std::set<patch::CableId> selectedCables{patch::CableId(other->getId(), 0, kept->getId(), 0, 0)};
    // The parent 0 says that the selection is made at the top level. The mapped module lies inside
    // the macro, so its id does not count by itself; it goes because the macro goes.
    auto action = module::makeDeleteModulesAction(*patch, lanes, playlist, *world.mappings, 0,
                                                  {macro->getId(), mapped->getId()}, selectedCables);
    ASSERT_TRUE(actions.performAction(action, false));

    EXPECT_EQ(snapshot(), "op" + juce::String(kept->getId()) + " op" + juce::String(other->getId()) +
                              " lane" + juce::String(kept->getId()) + " row1 maps0")
        << "the inner module id in the selection is ignored; the selected cable goes too";
    // Modules, cables, lane, column and mapping all go in a single step, so one undo is enough to
    // bring them back.
    EXPECT_EQ(actions.steps.size(), 1u);

    const auto after = snapshot();

    ASSERT_TRUE(actions.undoLast());
    EXPECT_EQ(snapshot(), before);
    // Checked on its own, so that the cell's return does not rest on what the snapshot text
    // covers.
    EXPECT_TRUE(playlist.getCell(1, sequencerId).has_value());

    // Redone and undone again, the macro leaves and comes back whole each time.
    for (int round = 0; round < 2; ++round)
    {
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(snapshot(), after);
        ASSERT_TRUE(action->undo());
        EXPECT_EQ(snapshot(), before);
    }
    EXPECT_TRUE(playlist.getCell(1, sequencerId).has_value());
}

TEST_F(ModuleActionsTest, ASequencersCellMappingsGoWithItsColumnAndComeBackWithTheUndo)
{
    auto* deleted = add(rig::monoSequencer);
    auto* kept = add(rig::monoSequencer);
    // Each sequencer needs a column and the playlist a row, so that the cell tags below name cells
    // that exist.
    for (auto* sequencer : {deleted, kept})
        ASSERT_TRUE(playlist.makeAddColumnAction(sequencer->getId())->perform());
    ASSERT_TRUE(playlist.makeInsertRowAction(1, "Scene", pattern::rowColourForId(1), -1)->perform());

    const auto deletedCell = controller::makeCellTag(1, deleted->getId());
    const auto keptCell = controller::makeCellTag(1, kept->getId());
    ASSERT_TRUE(world.mappings->addMapping(mappingstest::ccTag(1, 1), deletedCell, true, nullptr));
    ASSERT_TRUE(world.mappings->addMapping(mappingstest::ccTag(1, 2), keptCell, true, nullptr));
    // The deleted sequencer's two mappings lie on either side of the kept one, so the order after
    // the undo shows where they were put back.
    ASSERT_TRUE(world.mappings->addMapping(mappingstest::ccTag(1, 3), deletedCell, true, nullptr));

    // Lists the column of each mapping in list order. The parsed tag is used without a check
    // because this test maps nothing but cells.
    const auto sinks = [this]
    {
        juce::StringArray columns;
        for (int i = 0; i < world.mappings->getNumMappings(); ++i)
            columns.add(
                juce::String(controller::parseCellTag(world.mappings->getMapping(i)->getSinkTag())->column));
        return columns;
    };
    // Copied before the deletion, after which the module can no longer be asked for its id.
    const auto deletedId = juce::String(deleted->getId()), keptId = juce::String(kept->getId());

    ASSERT_TRUE(actions.performAction(
        module::makeDeleteModulesAction(*patch, lanes, playlist, *world.mappings, 0, {deleted->getId()}, {}),
        false));
    EXPECT_EQ(sinks(), juce::StringArray(keptId));
    EXPECT_FALSE(playlist.containsColumn(deletedId.getIntValue()));

    ASSERT_TRUE(actions.undoLast());
    EXPECT_TRUE(playlist.containsColumn(deletedId.getIntValue()));
    // The list was deleted, kept, deleted before. The undo appends the mappings and does not
    // restore their old places.
    EXPECT_EQ(sinks(), juce::StringArray(keptId, deletedId, deletedId)) << "back, at the end of the list";
}
