/*
 * Checks the selection of curve elements and clips in the arrangement, which keeps a second pair
 * of sets as the base of a lasso gesture. A gesture first stores the base, then repeatedly
 * combines it with what the lasso covers, so that shrinking the lasso gives back the base. Changes
 * to the visible selection broadcast, while changes to the base alone do not. A removed lane takes
 * its entries out of both pairs.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/ArrObjectSelection.h"
#include "arrangement/Lanes.h"

#include <gtest/gtest.h>

using namespace arrange;
using arrangeTest::BroadcastCounter;
using Element = ArrObjectSelection::CurveElement;
using Elements = ArrObjectSelection::CurveElements;
using Blocks = ArrObjectSelection::ClipBlocks;

namespace
{

// A clip block that knows nothing but its lane, which is what ties it to a lane's removal.
struct Block : ArrObjectSelection::ClipBlock
{
    explicit Block(Lane* l) : lane(l) {}
    Lane* getLane() const override { return lane; }
    Lane* lane;
};

class ArrObjectSelectionTest : public ::testing::Test
{
protected:
    ArrObjectSelectionTest()
    {
        // Each pair is a type and an id: sequencer lanes 5 and 6 with automation lanes 3 and 4
        // between them.
        for (const auto& [type, id] : {std::pair{0, 5}, {1, 3}, {1, 4}, {0, 6}})
            lanes.insertLane(std::make_unique<Lane>(type, id), -1);
        // Set here because the lanes do not exist yet when the members are initialised.
        a.lane = b.lane = lanes.getLane(0);
        c.lane = lanes.getLane(3);
    }

    Lanes lanes;
    ArrLanes view{lanes};
    ArrObjectSelection selection{view};
    BroadcastCounter broadcasts{selection};
    Block a{nullptr}, b{nullptr}, c{nullptr};
};

} // namespace

TEST_F(ArrObjectSelectionTest, CombineWithBaseUnitesTheBaseWithWhatTheGestureCovers)
{
    const Element point3{3, Element::point, 0}, segment3{3, Element::segment, 0},
        point4{4, Element::point, 2};

    selection.setBase({point3}, {&a});
    EXPECT_EQ(broadcasts.count, 0) << "the base sets change silently";

    selection.combineWithBase({point4}, {&c});
    EXPECT_EQ(selection.getCurveElements(), (Elements{point3, point4}));
    EXPECT_EQ(selection.getClips(), (Blocks{&a, &c}));
    EXPECT_EQ(broadcasts.count, 1);

    // The lasso shrinks back: what the base held stays selected.
    selection.combineWithBase({}, {});
    EXPECT_EQ(selection.getCurveElements(), (Elements{point3}));
    EXPECT_EQ(selection.getClips(), (Blocks{&a}));
    EXPECT_EQ(broadcasts.count, 2);

    // The base united with itself equals the current selection, so no broadcast follows.
    selection.combineWithBase({point3}, {&a});
    EXPECT_EQ(broadcasts.count, 2) << "nothing changed";

    // Replaces the visible sets and leaves the base alone, as the next two checks show.
    selection.setSelection({segment3}, {&b});
    EXPECT_EQ(selection.getBaseCurveElements(), (Elements{point3}));
    EXPECT_EQ(selection.getBaseClips(), (Blocks{&a}));
    // Selecting clips also empties the curve elements. This and the call before it bring the count
    // from 2 to 4.
    selection.selectClips({&c});
    EXPECT_TRUE(selection.getCurveElements().empty());
    EXPECT_EQ(broadcasts.count, 4);

    // Points sort before the segment of the same index, and by curve first.
    EXPECT_TRUE((Element{3, Element::point, 1} < Element{3, Element::segment, 1}));
    EXPECT_TRUE((Element{3, Element::segment, 9} < Element{4, Element::point, 0}));
}

TEST_F(ArrObjectSelectionTest, ALaneThatGoesTakesItsOwnEntriesFromEverySet)
{
    const Element of3{3, Element::point, 0}, of4{4, Element::segment, 1};
    selection.setBase({of3, of4}, {&a, &c});
    selection.setSelection({of3}, {&a, &b, &c});
    // The lane removals are counted relative to this, so the setup does not matter.
    const auto before = broadcasts.count;

    lanes.removeLane(lanes.findLane(1, 4)); // only the base held curve 4
    EXPECT_EQ(selection.getBaseCurveElements(), (Elements{of3}));
    EXPECT_EQ(broadcasts.count, before);

    lanes.removeLane(lanes.findLane(0, 5));
    EXPECT_EQ(selection.getClips(), (Blocks{&c}));
    EXPECT_EQ(selection.getBaseClips(), (Blocks{&c}));
    EXPECT_EQ(selection.getCurveElements(), (Elements{of3}));
    // Blocks a and b left together, yet the lane's removal made a single broadcast.
    EXPECT_EQ(broadcasts.count, before + 1);

    lanes.removeLane(lanes.findLane(1, 3));
    EXPECT_TRUE(selection.getCurveElements().empty());
    EXPECT_TRUE(selection.getBaseCurveElements().empty());
    EXPECT_EQ(broadcasts.count, before + 2);
}
