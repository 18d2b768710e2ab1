/*
 * Checks the view that stacks the lanes of a section from top to bottom and answers which lane
 * lies at a given y. The view reads the section when it is built and catches up with insertions
 * and moves when the section broadcasts. A changed height and a removed lane reach it without that
 * broadcast. The tests compare the tops, the hit results and the number of broadcasts the view
 * sends.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/ArrLanes.h"
#include "arrangement/Lanes.h"

#include <gtest/gtest.h>

using namespace arrange;
using arrangeTest::BroadcastCounter;

namespace
{

// Keeps the pointers in the order they were reported, for comparison only, since the lanes may be
// gone by then.
struct DisposalLog : Disposer<Lane*>::Listener
{
    void disposing(Lane* lane) override { disposed.push_back(lane); }
    std::vector<Lane*> disposed;
};

class ArrLanesTest : public ::testing::Test
{
protected:
    // An index of -1 appends the lane. The section becomes the owner, and the returned pointer is
    // good until the lane is removed.
    Lane* insert(int type, int id, double height, int index = -1)
    {
        auto lane = std::make_unique<Lane>(type, id, height);
        auto* result = lane.get();
        lanes.insertLane(std::move(lane), index);
        return result;
    }

    std::vector<double> tops(const ArrLanes& view) const
    {
        std::vector<double> result;
        for (int i = 0; i < view.size(); ++i)
            result.push_back(view.getLaneBounds(view.getLane(i)).top);
        return result;
    }

    Lanes lanes;
};

} // namespace

TEST_F(ArrLanesTest, TopsAddTheHeightsBeforeEachLaneCountedAsWholePixels)
{
    insert(0, 1, 40.0);
    auto* middle = insert(1, 2, 20.7);
    insert(0, 3, 500.0);
    ArrLanes view(lanes);

    // The middle lane counts as 20 pixels, so the third top is 40 + 20 = 60.
    EXPECT_EQ(tops(view), (std::vector<double>{0.0, 40.0, 60.0}));
    EXPECT_DOUBLE_EQ(view.getLaneBounds(middle).height, 20.7);
    // The total keeps the fraction that the tops drop: 586.7.
    EXPECT_DOUBLE_EQ(view.getTotalHeight(), 40.0 + 20.7 + 500.0 + 26.0);

    const struct
    {
        // The pixel at a lane's top still belongs to the lane above: y 40 hits lane 0 and 41 hits
        // lane 1. The last lane reaches to 60 + 500 = 560.
        int y;
        int expectedIndex; // -1: no lane
    } hits[] = {{0, 0}, {39, 0}, {40, 0}, {41, 1}, {60, 1}, {61, 2}, {560, 2}, {561, -1}, {-1, -1}};

    for (auto hit : hits)
        EXPECT_EQ(view.laneAt(hit.y), hit.expectedIndex < 0 ? nullptr : view.getLane(hit.expectedIndex))
            << "y " << hit.y;
}

TEST_F(ArrLanesTest, AHeightChangeLaysOutAgainAndBroadcasts)
{
    auto* first = insert(0, 1, 40.0);
    insert(0, 2, 40.0);
    ArrLanes view(lanes);
    BroadcastCounter changes(view);

    first->setHeight(100.9);
    // 100.9 counts as 100 for the lane below.
    EXPECT_EQ(tops(view), (std::vector<double>{0.0, 100.0}));
    EXPECT_EQ(changes.count, 1);
}

TEST_F(ArrLanesTest, FollowsLanesAddedAndMovedInTheSection)
{
    auto* a = insert(0, 1, 40.0);
    auto* b = insert(1, 7, 30.0);
    ArrLanes view(lanes);
    BroadcastCounter changes(view);

    auto* c = insert(0, 2, 50.0, 0);
    // Puts the automation lane 7 in front of the freshly inserted c, giving b, c, a.
    lanes.moveLanes({{1, 7}}, 0);
    lanes.broadcast();

    ASSERT_EQ(view.size(), 3);
    EXPECT_EQ(view.getLane(0), b);
    EXPECT_EQ(view.getLane(1), c);
    EXPECT_EQ(view.getLane(2), a);
    EXPECT_EQ(tops(view), (std::vector<double>{0.0, 30.0, 80.0}));
    EXPECT_EQ(view.laneAt(85), a) << "the nodes follow the section's order";
    // The insertion and the move were silent; only the section's broadcast made the view lay out
    // and broadcast.
    EXPECT_EQ(changes.count, 1);

    lanes.broadcast();
    EXPECT_EQ(view.laneAt(85), a) << "no node is made twice";
    EXPECT_EQ(view.getLaneBounds(a).top, 80.0);

    EXPECT_EQ(view.findLane(1, 7), b);
    EXPECT_EQ(view.findSequencerLane(2), c);
    EXPECT_EQ(view.findSequencerLane(7), nullptr) << "lane 7 is an automation lane";
}

TEST_F(ArrLanesTest, ADeletedLaneLeavesTheViewAndIsPassedOnToItsListeners)
{
    auto* a = insert(0, 1, 40.0);
    auto* b = insert(0, 2, 40.0);
    ArrLanes view(lanes);
    BroadcastCounter changes(view);
    DisposalLog log;
    view.addListener(static_cast<Disposer<Lane*>::Listener*>(&log));

    lanes.removeLane(a);
    EXPECT_EQ(log.disposed, (std::vector<Lane*>{a}));
    EXPECT_FALSE(view.contains(a));
    EXPECT_EQ(changes.count, 0) << "the section's own broadcast lays out";

    lanes.broadcast();
    // With a gone, b moves up from 40 to 0, but not before the section has broadcast.
    EXPECT_EQ(view.getLaneBounds(b).top, 0.0);
    EXPECT_EQ(changes.count, 1);

    lanes.clear();
    EXPECT_EQ(log.disposed.size(), 2u);
    EXPECT_EQ(view.laneAt(0), nullptr);
    // The log is declared after the view and so destroyed before it; it must leave the listener
    // list first.
    view.removeListener(static_cast<Disposer<Lane*>::Listener*>(&log));
}

TEST_F(ArrLanesTest, ALoadedDocumentReplacesEveryNode)
{
    insert(0, 1, 40.0);
    insert(0, 2, 40.0);
    ArrLanes view(lanes);
    BroadcastCounter changes(view);

    lanes.clear();
    lanes.load(*juce::parseXML(R"(<Lanes><Lane Type="1" Id="4"><Height>60</Height></Lane>)"
                               R"(<Lane Type="0" Id="9"><Height>25.5</Height></Lane></Lanes>)"));

    ASSERT_EQ(view.size(), 2);
    EXPECT_EQ(view.findSequencerLane(1), nullptr);
    EXPECT_EQ(tops(view), (std::vector<double>{0.0, 60.0}));
    EXPECT_EQ(view.findSequencerLane(9), view.getLane(1));
    // Clearing and loading together make two broadcasts, however many lanes are involved.
    EXPECT_EQ(changes.count, 2);
}
