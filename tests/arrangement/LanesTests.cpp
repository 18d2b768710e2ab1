/*
 * Pins down how the ordered lane list loads, saves, inserts, removes, moves and clears, and how a
 * single lane limits its height. Two channels are watched: the disposer, which names a lane as it
 * leaves the list, and the broadcast, which reports a change of the whole. Loading and clearing
 * broadcast once, while inserting and removing single lanes do not broadcast. A lane is identified
 * by its type and id together.
 */
#include "ArrangementTestSupport.h"

#include "arrangement/Lanes.h"
#include "core/document/DocumentSections.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using arrange::Lane;
using arrange::Lanes;
using namespace arrangeTest;

namespace
{

// Registers itself on construction and detaches on destruction, so it must be declared after the
// Lanes it watches. The lane is still readable during the callback, which is where its id is
// taken.
struct LaneDisposals : Disposer<Lane*>::Listener
{
    explicit LaneDisposals(Lanes& l) : lanes(l) { lanes.addListener(this); }
    ~LaneDisposals() override { lanes.removeListener(this); }
    void disposing(Lane* lane) override { ids.push_back(lane->getId()); }

    Lanes& lanes;
    std::vector<int> ids;
};

// Appends lanes of type 0 in the given order; index -1 means the end.
void appendLanes(Lanes& lanes, std::vector<int> ids)
{
    for (auto id : ids)
        lanes.insertLane(std::make_unique<Lane>(0, id), -1);
}

std::vector<int> laneIds(const Lanes& lanes)
{
    std::vector<int> ids;
    for (int i = 0; i < lanes.size(); ++i)
        ids.push_back(lanes.getLane(i)->getId());
    return ids;
}

} // namespace

TEST(Lanes, LoadsTheFixtureAndSavesItBackUnchanged)
{
    const auto fixture = readFixture("lanes.xml");
    ASSERT_NE(fixture, nullptr);
    Lanes lanes;
    BroadcastCounter broadcasts(lanes);

    ASSERT_TRUE(lanes.load(*fixture));
    // One broadcast covers the whole load, not one for each of the three lanes.
    EXPECT_EQ(broadcasts.count, 1);
    ASSERT_EQ(lanes.size(), 3);
    EXPECT_EQ(lanes.getLane(0)->getType(), Lane::sequencerLane);
    EXPECT_EQ(lanes.getLane(0)->getId(), 12);
    EXPECT_EQ(lanes.getLane(1)->getHeight(), 120.5);
    EXPECT_EQ(lanes.findLane(1, 4), lanes.getLane(2));
    // Id 4 exists with type 1, so a matching id alone does not find a lane.
    EXPECT_EQ(lanes.findLane(0, 4), nullptr);
    EXPECT_EQ(lanes.indexOf(lanes.getLane(2)), 2);

    juce::XmlElement element("Lanes");
    ASSERT_TRUE(lanes.save(element));
    // Passing false makes the order of attributes count in the comparison too.
    EXPECT_TRUE(element.isEquivalentTo(fixture.get(), false)) << element.toString();
}

TEST(Lanes, LoadedHeightsAreClampedAndAnythingElseIsKept)
{
    struct Case
    {
        const char* lane;
        double height;
    };
    // Heights are held to 20 to 500, and a missing or NaN height gives the default of 40. Text
    // that is no number reads as 0, so "tall" ends at 20 like any value that is too small.
    const Case cases[] = {
        {"<Lane Type='0' Id='1'><Height>10</Height></Lane>", 20.0},
        {"<Lane Type='0' Id='1'><Height>900</Height></Lane>", 500.0},
        {"<Lane Type='0' Id='1'/>", 40.0},
        {"<Lane Type='0' Id='1'><Height>nan</Height></Lane>", 40.0},
        {"<Lane Type='0' Id='1'><Height>-1e999</Height></Lane>", 20.0},
        {"<Lane Type='0' Id='1'><Height>tall</Height></Lane>", 20.0},
    };

    for (const auto& c : cases)
    {
        Lanes lanes;
        ASSERT_TRUE(lanes.load(*parse(juce::String("<Lanes>") + c.lane + "</Lanes>"))) << c.lane;
        ASSERT_EQ(lanes.size(), 1);
        EXPECT_EQ(lanes.getLane(0)->getHeight(), c.height) << c.lane;
    }

    // A lane of a type this program does not know stays and is written back;
    // a second lane of one (type, id) is dropped, since nothing could tell the two apart.
    Lanes odd;
    ASSERT_TRUE(odd.load(*parse("<Lanes><Lane Type='7' Id='-3'><Height>60</Height></Lane>"
                                "<Lane Type='7' Id='-3'><Height>90</Height></Lane><Lane/></Lanes>")));
    // Two lanes remain of three: the first of the pair, with its height of 60 and not 90, and the
    // empty element, whose absent attributes read as type 0 and id 0.
    EXPECT_EQ(odd.size(), 2);
    EXPECT_EQ(odd.getLane(0)->getType(), 7);
    EXPECT_EQ(odd.getLane(0)->getHeight(), 60.0);
    EXPECT_EQ(odd.getLane(1)->getType(), 0);
    EXPECT_EQ(odd.getLane(1)->getId(), 0);

    juce::XmlElement saved("Lanes");
    ASSERT_TRUE(odd.save(saved));
    EXPECT_EQ(saved.getChildElement(0)->getIntAttribute("Type"), 7);
    EXPECT_EQ(saved.getChildElement(0)->getIntAttribute("Id"), -3);
}

TEST(Lanes, SavingWithoutLanesWritesNoElementAndLoadingThatLeavesNone)
{
    Lanes lanes;
    DocumentSections sections;
    sections.add("Lanes", lanes);

    juce::XmlElement program("Program");
    sections.save(program);
    EXPECT_EQ(program.getNumChildElements(), 0);

    // Gives the load something to remove, so that an absent section is seen to empty the list
    // rather than leave it alone.
    appendLanes(lanes, {1, 2});
    EXPECT_TRUE(sections.load(program));
    EXPECT_EQ(lanes.size(), 0);
}

TEST(Lanes, ClearTellsTheDisposerAboutEachLaneThenBroadcasts)
{
    Lanes lanes;
    appendLanes(lanes, {4, 5, 6});
    LaneDisposals disposals(lanes);
    BroadcastCounter broadcasts(lanes);

    lanes.clear();
    EXPECT_EQ(disposals.ids, (std::vector<int>{4, 5, 6}));
    EXPECT_EQ(lanes.size(), 0);
    EXPECT_EQ(broadcasts.count, 1);

    // The list is already empty, so returning to the default changes nothing and the count stays
    // at 1.
    lanes.setDefault();
    EXPECT_EQ(broadcasts.count, 1);
    EXPECT_EQ(lanes.size(), 0);
}

TEST(Lanes, DestructionTellsTheDisposerAboutEveryLane)
{
    std::vector<int> told;
    // Declared outside the block so that it outlives the list. LaneDisposals would not do here,
    // because it has to detach before the list is destroyed and would miss these calls.
    struct Log : Disposer<Lane*>::Listener
    {
        std::vector<int>& ids;
        explicit Log(std::vector<int>& i) : ids(i) {}
        void disposing(Lane* lane) override { ids.push_back(lane->getId()); }
    } log(told);

    {
        Lanes lanes;
        appendLanes(lanes, {1, 2});
        lanes.addListener(&log);
    }

    EXPECT_EQ(told, (std::vector<int>{1, 2}));
}

TEST(Lanes, InsertingAndRemovingAreSilentAndRemovalTellsTheDisposer)
{
    Lanes lanes;
    appendLanes(lanes, {1, 2});
    LaneDisposals disposals(lanes);
    BroadcastCounter broadcasts(lanes);

    // The list grows from 1 2 to 1 3 2, then 1 3 2 4, then 1 3 2 4 5: an index past the end
    // appends just as -1 does.
    lanes.insertLane(std::make_unique<Lane>(1, 3), 1);
    lanes.insertLane(std::make_unique<Lane>(1, 4), -1);
    lanes.insertLane(std::make_unique<Lane>(1, 5), 99);
    EXPECT_EQ(laneIds(lanes), (std::vector<int>{1, 3, 2, 4, 5}));

    lanes.removeLane(lanes.getLane(1));
    // A lane that is not in the list is ignored, and the disposer hears nothing of it.
    Lane stranger(0, 77);
    lanes.removeLane(&stranger);

    EXPECT_EQ(laneIds(lanes), (std::vector<int>{1, 2, 4, 5}));
    EXPECT_EQ(disposals.ids, std::vector<int>{3});
    EXPECT_EQ(broadcasts.count, 0);
}

// The index counts in the list as it stood before the move. Moving lane 1 to index 3 means ahead
// of lane 4, which gives 2 3 1 4. Moved lanes take the order of the keys, not their old order, so
// keys 3 1 at index 1 give 3 1 2 4.
TEST(Lanes, MovingListedLanesPutsThemBeforeTheLaneThatStoodAtTheIndex)
{
    struct Case
    {
        std::vector<int> moved;
        int index;
        std::vector<int> expected;
    };
    // Lanes A B C D are ids 1 2 3 4.
    const Case cases[] = {
        {{1}, 3, {2, 3, 1, 4}},          {{1}, 4, {2, 3, 4, 1}},    {{3, 1}, 1, {3, 1, 2, 4}},
        {{4, 2}, 0, {4, 2, 1, 3}},       {{9, 2}, 4, {1, 3, 4, 2}}, // a pair that names no lane is skipped
        {{1, 2, 3, 4}, 0, {1, 2, 3, 4}}, {{2}, 99, {1, 3, 4, 2}},   // an index past the end moves to the end
    };

    for (const auto& c : cases)
    {
        Lanes lanes;
        appendLanes(lanes, {1, 2, 3, 4});
        std::vector<Lanes::LaneKey> keys;
        // The type has to be 0 to match what appendLanes() made.
        for (auto id : c.moved)
            keys.emplace_back(0, id);

        lanes.moveLanes(keys, c.index);
        EXPECT_EQ(laneIds(lanes), c.expected) << "index " << c.index;
    }
}

TEST(Lanes, LaneHeightIsClampedAndBroadcastOnlyWhenItChanges)
{
    Lane lane(1, 2);
    EXPECT_EQ(lane.getHeight(), 40.0);
    BroadcastCounter broadcasts(lane);

    // Neither the present value nor NaN counts as a change.
    lane.setHeight(40.0);
    lane.setHeight(std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(broadcasts.count, 0);

    lane.setHeight(1000.0);
    EXPECT_EQ(lane.getHeight(), 500.0);
    // Clamping comes before the comparison: 600 becomes 500, which the lane already has, so there
    // is no second broadcast.
    lane.setHeight(600.0);
    EXPECT_EQ(broadcasts.count, 1);

    lane.setHeight(5.0);
    EXPECT_EQ(lane.getHeight(), 20.0);
    EXPECT_EQ(broadcasts.count, 2);
}
