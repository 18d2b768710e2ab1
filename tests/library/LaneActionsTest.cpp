/*
 * Checks the undoable actions that delete, add and reorder lanes. Each test builds a small set of
 * lanes, performs an action, undoes it and compares the order and heights as text; deleting and
 * reordering are also performed a second time, as a redo would.
 */
#include "library/LaneActions.h"

#include "arrangement/Lane.h"
#include "arrangement/Lanes.h"
#include "foundation/undo/AbstractAction.h"
#include "support/BroadcastCounter.h"

#include <gtest/gtest.h>

#include <vector>

using arrange::Lane;
using arrange::Lanes;

namespace
{

struct LaneRig
{
    /** Lanes of type 0 with ids 1, 2, ... and heights 40, 60, 80, ... */
    explicit LaneRig(int count)
    {
        // Index -1 appends, so list order follows the ids. The heights all differ, so a lane that
        // came back with another height or in another place would show up in rows().
        for (int id = 1; id <= count; ++id)
            lanes.insertLane(std::make_unique<Lane>(Lane::sequencerLane, id, 20.0 + 20.0 * id), -1);
    }

    /** "id:height" per lane, top first. */
    std::vector<juce::String> rows() const
    {
        std::vector<juce::String> result;
        for (int i = 0; i < lanes.size(); ++i)
            result.push_back(juce::String(lanes.getLane(i)->getId()) + ":" +
                             juce::String(lanes.getLane(i)->getHeight()));
        return result;
    }

    Lanes lanes;
};

using Rows = std::vector<juce::String>;

} // namespace

TEST(LaneActions, DeletingTheSecondOfThreeAndUndoingPutsItBackSecondWithItsHeight)
{
    LaneRig rig(3);
    // Changes the height from 60 to 123 after the lane was made, so undo has to bring back the
    // current height and not the initial one.
    rig.lanes.getLane(1)->setHeight(123);
    const auto before = rig.rows();

    // Lanes are named by type and id here, not by position: this is the lane with id 2 at index 1.
    const auto action = module::makeDeleteLaneAction(rig.lanes, Lane::sequencerLane, 2);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(rig.rows(), (Rows{"1:40", "3:80"}));
    ASSERT_TRUE(action->undo());
    EXPECT_EQ(rig.rows(), before);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(rig.lanes.size(), 2);
}

TEST(LaneActions, AddingAtMinusOneAppendsAndUndoRemovesTheLastLane)
{
    LaneRig rig(2);

    const auto action = module::makeAddLaneAction(rig.lanes, Lane::automationLane, 7, -1);
    ASSERT_TRUE(action->perform());
    ASSERT_EQ(rig.lanes.size(), 3);
    EXPECT_EQ(rig.lanes.getLane(2)->getType(), Lane::automationLane);
    EXPECT_EQ(rig.lanes.getLane(2)->getHeight(), Lane::defaultHeight);

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(rig.rows(), (Rows{"1:40", "2:60"}));
    EXPECT_EQ(rig.lanes.findLane(Lane::automationLane, 7), nullptr);
}

TEST(LaneActions, AReorderOfNonAdjacentLanesIsUndoneExactlyWithTheHeights)
{
    struct Case
    {
        std::vector<std::pair<int, int>> moved;
        int index;
        Rows after;
    };
    // Pairs are type and id, and they land in the order listed. The index refers to the list
    // before anything is taken out: in the first case index 2 means in front of lane 3, and once
    // lanes 1 and 4 are removed that place has become index 1, giving 2, 1, 4, 3, 5. Index 5 is
    // the end of the list.
    const Case cases[] = {
        {{{0, 1}, {0, 4}}, 2, {"2:60", "1:40", "4:100", "3:80", "5:120"}},
        {{{0, 5}, {0, 2}}, 0, {"5:120", "2:60", "1:40", "3:80", "4:100"}},
        {{{0, 3}, {0, 1}}, 5, {"2:60", "4:100", "5:120", "3:80", "1:40"}},
        {{{0, 1}, {1, 99}},
         3,
         {"2:60", "3:80", "1:40", "4:100", "5:120"}}, // a pair naming no lane is skipped
    };

    for (const auto& c : cases)
    {
        LaneRig rig(5);
        // Created after the rig has inserted its lanes, so those insertions are not counted.
        testsupport::BroadcastCounter broadcasts(static_cast<Broadcaster&>(rig.lanes));
        const auto before = rig.rows();

        const auto action = module::makeReorderLaneAction(rig.lanes, c.moved, c.index);
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(rig.rows(), c.after) << c.index;
        ASSERT_TRUE(action->undo());
        EXPECT_EQ(rig.rows(), before) << c.index;
        ASSERT_TRUE(action->perform());
        EXPECT_EQ(rig.rows(), c.after) << c.index;
        // Perform, undo and the second perform send one broadcast each, however many lanes move.
        EXPECT_EQ(broadcasts.count, 3);
    }
}
