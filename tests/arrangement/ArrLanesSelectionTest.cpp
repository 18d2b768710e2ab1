/*
 * Checks how the selection of arrangement lanes stays in step with two neighbours: the selection
 * of operators in the patch and the module that is open for editing. Each test calls build() to
 * create the selection and a broadcast counter over lanes the fixture has already inserted, then
 * changes one side and compares the others. The order of the selected lanes matters in the
 * comparisons, and so does the number of broadcasts.
 */
#include "ArrangementTestSupport.h"
#include "support/PatchRig.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrLanesSelection.h"
#include "arrangement/Lanes.h"
#include "patch/operators/OpenModule.h"

#include <gtest/gtest.h>

using namespace arrange;
using arrangeTest::BroadcastCounter;
using testsupport::monoSequencerType;

namespace
{

// The rig is a base class, so the patch and the inspected state exist before the members that
// refer to them are initialised.
class ArrLanesSelectionTest : public ::testing::Test, public testsupport::PatchRig
{
protected:
    // The rules of the selection itself are shown on lanes of operators that
    // cannot be opened, so that the open module does not answer.
    ArrLanesSelectionTest()
    {
        first = add(testsupport::midiInputType);
        second = add(testsupport::midiInputType);
        sequencer = add(monoSequencerType);
        otherSequencer = add(monoSequencerType);
        laneA = insert(Lane::sequencerLane, first->getId());
        laneB = insert(Lane::sequencerLane, second->getId());
        // No curve is created for 900; the tests only need a lane that stands for no operator.
        laneCurve = insert(Lane::automationLane, 900);
        laneSequencer = insert(Lane::sequencerLane, sequencer->getId());
        laneOtherSequencer = insert(Lane::sequencerLane, otherSequencer->getId());
    }

    ~ArrLanesSelectionTest() override
    {
        // The counter watches the selection, so it goes first, and both go while the view and the
        // open module they were built on still exist.
        counter.reset();
        lanesSelection.reset();
    }

    Lane* insert(int type, int id)
    {
        auto lane = std::make_unique<Lane>(type, id);
        // Taken before the move, since the section owns the lane afterwards; the pointer is good
        // until the lane is removed.
        auto* result = lane.get();
        lanes.insertLane(std::move(lane), -1);
        return result;
    }

    void build()
    {
        // Left to each test so that a module can be opened before the selection exists. The
        // counter comes second and therefore starts at 0, whatever the construction did.
        lanesSelection = std::make_unique<ArrLanesSelection>(view, *selection, openModule);
        counter = std::make_unique<BroadcastCounter>(*lanesSelection);
    }

    std::vector<int> operatorIds() const { return selection->getSelectionSubject(); }

    Lanes lanes;
    Operator* first = nullptr;
    Operator* second = nullptr;
    Operator* sequencer = nullptr;
    Operator* otherSequencer = nullptr;
    Lane* laneSequencer = nullptr;
    Lane* laneOtherSequencer = nullptr;
    Lane* laneA = nullptr;
    Lane* laneB = nullptr;
    Lane* laneCurve = nullptr;
    ArrLanes view{lanes};
    ui::OpenModule openModule{*patch, *inspected};
    std::unique_ptr<ArrLanesSelection> lanesSelection;
    std::unique_ptr<BroadcastCounter> counter;
};

} // namespace

TEST_F(ArrLanesSelectionTest, ReselectingWithoutExclusionOnlyMovesTheLaneToTheEnd)
{
    build();
    lanesSelection->select(laneA, false);
    lanesSelection->select(laneB, false);
    lanesSelection->select(laneA, false);

    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneB, laneA}));
    // Only the two additions count. The third call reorders silently, yet the operator selection
    // below follows the new order.
    EXPECT_EQ(counter->count, 2);
    EXPECT_EQ(operatorIds(), (std::vector<int>{second->getId(), first->getId()}));
}

TEST_F(ArrLanesSelectionTest, AutomationLanesStayOutOfTheOperatorSelection)
{
    build();
    lanesSelection->select(laneCurve, false);
    lanesSelection->select(laneB, false);
    EXPECT_EQ(operatorIds(), (std::vector<int>{second->getId()}));

    // The exclusive select drops laneB, and with it the operator that laneB had put into the
    // operator selection.
    lanesSelection->select(laneCurve, true);
    EXPECT_EQ(lanesSelection->size(), 1);
    EXPECT_TRUE(operatorIds().empty());
}

TEST_F(ArrLanesSelectionTest, ToggleDeselectAndClearBroadcastOnlyWhenTheyChangeSomething)
{
    build();
    lanesSelection->clear();
    lanesSelection->deselect(laneA);
    EXPECT_EQ(counter->count, 0);

    lanesSelection->toggle(laneA);
    lanesSelection->toggle(laneB);
    EXPECT_EQ(lanesSelection->get(1), laneB);
    lanesSelection->toggle(laneA);
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneB}));
    EXPECT_EQ(operatorIds(), (std::vector<int>{second->getId()}));
    // Three toggles, each a change: A in, B in, A out.
    EXPECT_EQ(counter->count, 3);

    lanesSelection->clear();
    EXPECT_TRUE(lanesSelection->isEmpty());
    EXPECT_TRUE(operatorIds().empty());
    EXPECT_EQ(counter->count, 4);
}

TEST_F(ArrLanesSelectionTest, ADeletedLaneLeavesWithOneBroadcastAndTheOperatorsStay)
{
    build();
    lanesSelection->select(laneA, false);
    lanesSelection->select(laneB, false);
    // Forgets the two broadcasts of the selects, so that the count below belongs to the removal
    // alone.
    counter->count = 0;

    lanes.removeLane(laneA);
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneB}));
    EXPECT_EQ(counter->count, 1);
    // Removing a lane takes it out of the lane selection only; its operator still exists and stays
    // selected.
    EXPECT_EQ(operatorIds(), (std::vector<int>{first->getId(), second->getId()}));

    lanes.clear();
    EXPECT_TRUE(lanesSelection->isEmpty());
    // Of all the lanes cleared here only laneB was still selected, so one more broadcast is
    // expected.
    EXPECT_EQ(counter->count, 2);
}

TEST_F(ArrLanesSelectionTest, TheOpenModulesLaneBecomesTheOnlySelectedLane)
{
    inspect(sequencer);
    build();
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneSequencer}))
        << "taken over at construction";

    // Adds the curve lane to the sequencer's lane, so that opening the other module has two lanes
    // to replace.
    lanesSelection->select(laneCurve, false);
    inspect(otherSequencer);
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneOtherSequencer}));

    auto* laneless = add(monoSequencerType);
    inspect(laneless);
    EXPECT_EQ(openModule.getModule(), laneless);
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneOtherSequencer}))
        << "a module without a lane changes nothing";
}

TEST_F(ArrLanesSelectionTest, SelectingOneSequencerLaneOpensItsModule)
{
    build();
    lanesSelection->select(laneSequencer, false);
    EXPECT_EQ(openModule.getModule(), sequencer);
    // The module that has just opened selects its own lane in turn, which must leave this
    // selection as it is.
    EXPECT_EQ(lanesSelection->getSelected(), (std::vector<Lane*>{laneSequencer}));

    lanesSelection->select(laneOtherSequencer, false);
    EXPECT_EQ(openModule.getModule(), sequencer) << "two lanes inspect no single module";
}
