/*
 * Tests how a selection of tracks and nodes changes and when it broadcasts. The fixture puts three
 * tracks on a mixer and counts broadcasts from the start, so counter.count is a running total
 * within a test. In selectTrack the second argument drops the other tracks and the third allows
 * the broadcast, while the result tells whether the selection changed; a mere change of order does
 * not count.
 */
#include "MixerTestSupport.h"

#include "hosting/mixer/Selection.h"

#include <gtest/gtest.h>

namespace
{

using mixer::Selection;
using mixer::Track;
using mixertest::BroadcastCounter;

struct SelectionTest : ::testing::Test
{
    SelectionTest()
    {
        for (int i = 0; i < 3; ++i)
        {
            // The ids differ only in their first byte, 1 to 3, which is enough to keep the tracks
            // apart.
            boost::uuids::uuid id{};
            id.data[0] = static_cast<std::uint8_t>(i + 1);
            // Blocks start ten apart, so the third track owns nodes 120 to 127.
            Track::FixedNodeIds ids{100 + 10 * i, 101 + 10 * i, 102 + 10 * i, 103 + 10 * i,
                                    104 + 10 * i, 105 + 10 * i, 106 + 10 * i, 107 + 10 * i};
            tracks.push_back(h.mixer.createTrack("T", {}, id, ids, -1));
        }
    }

    std::vector<Track*> selected() const
    {
        std::vector<Track*> result;
        for (int i = 0; i < selection.getNumSelectedTracks(); ++i)
            result.push_back(selection.getSelectedTrack(i));
        return result;
    }

    // Declaration order matters: the selection is built on the harness's mixer and the counter on
    // the selection.
    mixertest::MixerHarness h;
    std::vector<Track*> tracks;
    Selection selection{h.mixer};
    BroadcastCounter counter{selection};
};

TEST_F(SelectionTest, anExclusiveSelectionOfTheOnlySelectedTrackChangesNothing)
{
    EXPECT_TRUE(selection.selectTrack(tracks[0], true, true));
    EXPECT_EQ(counter.count, 1);
    EXPECT_FALSE(selection.selectTrack(tracks[0], true, true));
    EXPECT_EQ(counter.count, 1);
}

TEST_F(SelectionTest, reselectingATrackMovesItToTheEndQuietlyUnlessNodesWereDropped)
{
    selection.selectTrack(tracks[0], false, true);
    selection.selectTrack(tracks[1], false, true);
    selection.selectTrack(tracks[2], false, true);
    ASSERT_EQ(counter.count, 3);

    EXPECT_FALSE(selection.selectTrack(tracks[0], false, true));
    EXPECT_EQ(selected(), (std::vector<Track*>{tracks[1], tracks[2], tracks[0]}));
    EXPECT_EQ(counter.count, 3);

    // Broadcast four comes from adding the node. Selecting a track then drops that node, so this
    // reselection counts as a change and sends the fifth.
    selection.addNode(500);
    EXPECT_TRUE(selection.selectTrack(tracks[1], false, true));
    EXPECT_EQ(selection.getNumSelectedNodes(), 0);
    EXPECT_EQ(counter.count, 5);

    // Dropping the other two tracks is a change, but the third argument keeps it silent.
    EXPECT_TRUE(selection.selectTrack(tracks[2], true, false));
    EXPECT_EQ(counter.count, 5);
}

TEST_F(SelectionTest, nodesKeepTheirSelectionOrder)
{
    selection.addNode(1);
    selection.addNode(2);
    selection.addNode(3);
    ASSERT_EQ(counter.count, 3);

    selection.addNode(1);
    EXPECT_EQ(selection.getSelectedNodes(), (std::vector<int>{2, 3, 1}));
    EXPECT_EQ(counter.count, 3);

    // From {2, 3, 1}, the known 3 moves to the end and the new 7 follows it. One broadcast covers
    // the whole call.
    selection.addNodes({3, 7});
    EXPECT_EQ(selection.getSelectedNodes(), (std::vector<int>{2, 1, 3, 7}));
    EXPECT_EQ(counter.count, 4);

    // An empty list still broadcasts, whereas deselectNode below stays silent for a node that is
    // not selected.
    selection.deselectNodes({});
    EXPECT_EQ(counter.count, 5);
    // 99 is not selected and is passed over.
    selection.deselectNodes({2, 7, 99});
    EXPECT_EQ(selection.getSelectedNodes(), (std::vector<int>{1, 3}));

    selection.deselectNode(42);
    EXPECT_EQ(counter.count, 6);
    selection.deselectNode(1);
    EXPECT_EQ(counter.count, 7);
    EXPECT_TRUE(selection.isNodeSelected(3));
    EXPECT_FALSE(selection.isNodeSelected(1));
}

TEST_F(SelectionTest, selectingANodeSelectsItsTrackAloneUnlessAlreadySelected)
{
    // Selected silently, so the count is still 0 before the first selectNode.
    selection.selectTrack(tracks[0], false, false);
    selection.selectTrack(tracks[1], false, false);

    selection.selectNode(tracks[1], 103);
    EXPECT_EQ(selected(), (std::vector<Track*>{tracks[0], tracks[1]}));
    EXPECT_EQ(selection.getSelectedNodes(), (std::vector<int>{103}));
    EXPECT_EQ(counter.count, 1);

    selection.selectNode(tracks[1], 103);
    EXPECT_EQ(counter.count, 1);

    // This track is not selected yet, so it replaces both others and its node replaces 103, all in
    // one broadcast.
    selection.selectNode(tracks[2], 123);
    EXPECT_EQ(selected(), (std::vector<Track*>{tracks[2]}));
    EXPECT_EQ(counter.count, 2);
}

TEST_F(SelectionTest, clearingBroadcastsOnlyWhenSomethingWasSelected)
{
    selection.clear();
    selection.clearNodes();
    EXPECT_EQ(counter.count, 0);

    selection.selectTrack(tracks[0], true, false);
    selection.clear();
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(selection.getNumSelectedTracks(), 0);
    // An index past the end gives null.
    EXPECT_EQ(selection.getSelectedTrack(0), nullptr);
}

TEST_F(SelectionTest, aRemovedTrackLeavesTheSelection)
{
    selection.selectTrack(tracks[0], false, false);
    selection.selectTrack(tracks[2], false, false);

    // The argument is an index into the mixer's tracks, here tracks[2]. The selection must drop
    // its pointer, because the track does not outlive its removal.
    h.mixer.removeTrack(2);
    EXPECT_EQ(selected(), (std::vector<Track*>{tracks[0]}));
    EXPECT_EQ(counter.count, 1);

    h.mixer.removeAllTracks();
    EXPECT_EQ(selection.getNumSelectedTracks(), 0);
}

} // namespace
