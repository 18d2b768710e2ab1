/*
 * Checks how the grid ties controller mappings to its cells: the tags it makes, which cells are
 * repainted when the target or a mapping changes, and which mappings it lists for a cell. Tests
 * change the local target or add mappings through the rig, then read the helper inside the
 * contents. Repaints are collected in a vector, which is cleared before the step of interest.
 */
#include "LaunchGridRig.h"
#include "ui/pages/launchgrid/ControllerMappingHelper.h"

#include <gtest/gtest.h>

namespace launchgridtest
{

namespace
{

class MappingTargetTest : public LaunchGridTest
{
protected:
    MappingTargetTest()
    {
        // Notes the cells in the order they are reported, so tests can compare order and number,
        // not just membership.
        helper().onCellRepainted = [this](const pattern::CellId& c) { repainted.push_back(c); };
    }

    pattern::ControllerMappingHelper& helper() { return *contents().mappingHelper; }

    std::vector<pattern::CellId> repainted;
};

TEST_F(MappingTargetTest, TheGridsTagsAreThePlaySinksOwn)
{
    const auto cell = model.makeTag(2, 11);
    EXPECT_EQ(cell.getString("OwnerId"), "playCells");
    EXPECT_EQ(cell.getString("Type"), "playCells");
    EXPECT_EQ(cell.getString("Row"), "2");
    EXPECT_EQ(cell.getString("Column"), "11");
    EXPECT_EQ(model.makeTag(2, -1).getString("Type"), "scene");
    EXPECT_EQ(controller::makeStopAllTag().getString("Type"), "stopAll");
}

TEST_F(MappingTargetTest, MovingTheTargetRepaintsExactlyTheTwoCells)
{
    mappings.local->setTarget(model.makeTag(1, 11));
    repainted.clear();
    mappings.local->setTarget(model.makeTag(2, 12));
    // The cell that loses the target is reported first, then the one that gains it. Both are empty
    // in this model, which makes no difference to targets.
    EXPECT_EQ(repainted, (std::vector<pattern::CellId>{{1, 11}, {2, 12}}));
    EXPECT_EQ(helper().getTarget(), pattern::CellId(2, 12));

    repainted.clear();
    mappings.local->setTarget(controller::makeSceneTag(1));
    // A scene tag is no cell, so there is no new cell to repaint and the helper's target becomes
    // empty.
    EXPECT_EQ(repainted, (std::vector<pattern::CellId>{{2, 12}}));
    EXPECT_FALSE(helper().getTarget());
}

TEST_F(MappingTargetTest, MappingsOfACellAreListedInTheOrderTheyCameAndOthersAreNotTracked)
{
    auto* first = mappings.map(model.makeTag(1, 11), 1);
    auto* second = mappings.map(model.makeTag(1, 11), 2);
    mappings.map(controller::makeSceneTag(1), 3);
    mappings.map(controller::makeStopAllTag(), 4);
    mappings.map(controller::makeCellTag(9, 11), 5); // a scene the grid does not have

    auto* list = helper().getMappings({1, 11});
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(*list, (std::vector<controller::Mapping*>{first, second}));
    EXPECT_TRUE(grid->hasMappings(1, 11));
    // Scene mappings are found under column -1, matching makeTag().
    EXPECT_TRUE(grid->hasMappings(1, -1));
    EXPECT_FALSE(grid->hasMappings(2, 11));

    repainted.clear();
    first->setEnabled(false);
    EXPECT_EQ(repainted, (std::vector<pattern::CellId>{{1, 11}}));

    grid->removeMappings(1, 11);
    EXPECT_EQ(helper().getMappings({1, 11}), nullptr);
    // Five mappings were made and the two of cell (1, 11) are gone; the scene, stop-all and
    // unknown-scene ones remain.
    EXPECT_EQ(mappings.world.mappings->getNumMappings(), 3);
    // Both were removed in one action through the rig's handler, so a single undo brings both
    // back.
    EXPECT_TRUE(mappings.actions.done.back()->undo());
    ASSERT_NE(helper().getMappings({1, 11}), nullptr);
    EXPECT_EQ(helper().getMappings({1, 11})->size(), 2u);

    grid->removeMappings(1, -1);
    EXPECT_FALSE(grid->hasMappings(1, -1));
}

TEST_F(MappingTargetTest, FocusingACellMakesItTheTarget)
{
    grid->setFocussedCell(3, 13);
    EXPECT_TRUE(mappings.local->getTarget() == controller::makeCellTag(3, 13));
    EXPECT_EQ(helper().getTarget(), pattern::CellId(3, 13));
}

} // namespace

} // namespace launchgridtest
