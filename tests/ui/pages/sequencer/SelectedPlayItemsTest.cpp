/*
 * Checks the selected play sequencers and cells against a playlist, whose columns are the lanes,
 * the patch's operator selection, which follows most edits, and the open module, which can replace
 * the selected sequencers. The fixture makes operators and lanes first, and each of its tests then
 * calls build(), so a module opened before that call is already seen by the constructor. listed()
 * and operatorIds() read the two sides of the coupling, which may differ, while the counter tells
 * how many messages a step sent.
 */
#include "support/BroadcastCounter.h"
#include "support/PatchRig.h"

#include "patch/operators/OpenModule.h"
#include "patterns/Playlist.h"
#include "ui/pages/sequencer/SelectedPlayItems.h"

#include <gtest/gtest.h>

using namespace testsupport;
using pattern::CellId;

namespace
{

class SelectedPlayItemsTest : public ::testing::Test, public PatchRig
{
protected:
    // The selection's own rules are shown on operators that cannot be opened,
    // so that the open module does not answer; the sequencers show the coupling.
    SelectedPlayItemsTest()
    {
        first = add(midiInputType);
        second = add(midiInputType);
        sequencer = add(monoSequencerType);
        // With a column of its own each operator is a lane; a sequencer without one is dropped at
        // the next playlist broadcast.
        for (auto* op : {first, second, sequencer})
            playlist.addColumn(op->getId());
    }

    ~SelectedPlayItemsTest() override
    {
        // The counter was built on the items, so it goes first. The playlist, the selection and
        // the open module, on which the items were built, outlive this body.
        counter.reset();
        items.reset();
    }

    // Call it once a test, after opening any module that the constructor should find. A second
    // call would destroy the old items while the old counter still refers to them.
    void build()
    {
        items = std::make_unique<ui::SelectedPlayItems>(playlist, *selection, openModule);
        counter = std::make_unique<BroadcastCounter>(*items);
    }

    std::vector<Operator*> listed() const
    {
        std::vector<Operator*> result;
        for (int i = 0; i < items->getNumSelectedSequencers(); ++i)
            result.push_back(items->getSelectedSequencer(i));
        return result;
    }

    // Read from the operator selection rather than from the items, so a test can show where the
    // two differ in order or content.
    std::vector<int> operatorIds() const { return selection->getSelectionSubject(); }

    Operator* first = nullptr;
    Operator* second = nullptr;
    Operator* sequencer = nullptr;
    pattern::Playlist playlist;
    ui::OpenModule openModule{*patch, *inspected};
    std::unique_ptr<ui::SelectedPlayItems> items;
    std::unique_ptr<BroadcastCounter> counter;
};

} // namespace

TEST(CellIdTest, CellsOrderByColumnThenRowWithSceneHeadersFirst)
{
    // The second value is the column and sorts first: {3, 4} precedes {1, 7} because 4 < 7, and
    // {1, 7} precedes {2, 7} by row. Headers have column -1, which puts them ahead of columns from
    // 0 up.
    const std::set<CellId> cells{{2, 7}, {1, 7}, {5, -1}, {3, 4}, {0, -1}};
    const std::vector<CellId> expected{{0, -1}, {5, -1}, {3, 4}, {1, 7}, {2, 7}};
    EXPECT_EQ(std::vector<CellId>(cells.begin(), cells.end()), expected);
    EXPECT_NE(CellId(1, 2), CellId(2, 1));
}

TEST_F(SelectedPlayItemsTest, StartsEmptyFocussedOnTheSequencers)
{
    build();
    EXPECT_TRUE(items->getSelectedCells().empty());
    EXPECT_EQ(items->getNumSelectedSequencers(), 0);
    EXPECT_EQ(items->getSequencerFocus(), 1);
}

TEST_F(SelectedPlayItemsTest, SelectingKeepsTheOperatorSelectionInStep)
{
    build();
    items->selectSequencer(first, false);
    items->selectSequencer(second, false);
    EXPECT_EQ(operatorIds(), (std::vector<int>{first->getId(), second->getId()}));
    EXPECT_EQ(counter->count, 2);

    items->selectSequencer(second, true);
    EXPECT_EQ(listed(), (std::vector<Operator*>{second}));
    EXPECT_EQ(operatorIds(), (std::vector<int>{second->getId()}));

    items->setSelectedSequencers({first, second, first});
    EXPECT_EQ(operatorIds(), (std::vector<int>{first->getId(), second->getId(), first->getId()}))
        << "duplicates are kept, in list order";

    // Only the first match goes: {first, second, first} becomes {second, first}.
    items->deselectSequencer(first);
    EXPECT_EQ(listed(), (std::vector<Operator*>{second, first}));
    // Two additions, one exclusive selection, one list and one removal make five messages.
    EXPECT_EQ(counter->count, 5);
}

TEST_F(SelectedPlayItemsTest, ReselectingWithoutExclusionOnlyMovesTheSequencerSilently)
{
    build();
    items->selectSequencer(first, false);
    items->selectSequencer(second, false);
    counter->count = 0;
    BroadcastCounter operatorChanges(*selection);

    // The sequencer moves to the end of the items' list, but the operator selection keeps its old
    // order, as no message is sent on either side.
    items->selectSequencer(first, false);
    EXPECT_EQ(listed(), (std::vector<Operator*>{second, first}));
    EXPECT_EQ(counter->count, 0);
    EXPECT_EQ(operatorChanges.count, 0);
    EXPECT_EQ(operatorIds(), (std::vector<int>{first->getId(), second->getId()}));

    items->deselectSequencer(sequencer);
    EXPECT_EQ(counter->count, 0);
}

TEST_F(SelectedPlayItemsTest, EqualCellsAndAnUnchangedFocusDoNotBroadcast)
{
    build();
    items->setSelectedCells({{1, 2}, {1, -1}});
    items->setSelectedCells({{1, -1}, {1, 2}});
    EXPECT_EQ(counter->count, 1);

    // The focus starts at 1, so this sets what is already there.
    items->setSequencerFocus(1);
    EXPECT_EQ(counter->count, 1);
    items->setSequencerFocus(0);
    EXPECT_EQ(counter->count, 2);

    items->selectSequencer(first, false);
    EXPECT_EQ(items->getSequencerFocus(), 1) << "selecting a sequencer turns the focus back to sequencers";
    // The new sequencer and the returned focus share one message, from 2 to 3.
    EXPECT_EQ(counter->count, 3);
}

TEST_F(SelectedPlayItemsTest, ClearEmptiesCellsAndSequencersOnlyWhenThereIsSomething)
{
    build();
    items->clear();
    EXPECT_EQ(counter->count, 0);

    items->setSelectedCells({{4, first->getId()}});
    items->clear();
    EXPECT_TRUE(items->getSelectedCells().empty());
    EXPECT_EQ(counter->count, 2);

    items->selectSequencer(first, false);
    items->clear();
    EXPECT_EQ(items->getNumSelectedSequencers(), 0);
    EXPECT_TRUE(operatorIds().empty());
    EXPECT_EQ(counter->count, 4);
}

TEST_F(SelectedPlayItemsTest, ALaneLeavingThePlaylistTakesItsSequencerButNotTheCells)
{
    build();
    items->setSelectedSequencers({first, second});
    items->setSelectedCells({{1, first->getId()}});
    counter->count = 0;

    playlist.broadcast();
    EXPECT_EQ(counter->count, 0) << "nothing left the playlist";

    playlist.removeColumn(first->getId());
    playlist.broadcast();
    EXPECT_EQ(listed(), (std::vector<Operator*>{second}));
    EXPECT_EQ(items->getSelectedCells().size(), 1u);
    EXPECT_EQ(counter->count, 1);
    EXPECT_EQ(operatorIds(), (std::vector<int>{first->getId(), second->getId()}))
        << "the operator selection is not synchronised here";
}

TEST_F(SelectedPlayItemsTest, ASequencerLeavingThePatchDropsOut)
{
    build();
    items->setSelectedSequencers({first, second, first});
    counter->count = 0;

    // Both entries of the operator go with a single message, unlike deselectSequencer(), which
    // takes one entry at a time.
    remove(first);
    EXPECT_EQ(listed(), (std::vector<Operator*>{second}));
    EXPECT_EQ(counter->count, 1);
}

TEST_F(SelectedPlayItemsTest, TheOpenSequencerWithALaneBecomesTheOnlySelectedSequencer)
{
    inspect(sequencer);
    build();
    EXPECT_EQ(listed(), (std::vector<Operator*>{sequencer})) << "taken over at construction";

    items->setSelectedSequencers({first});
    // The lane has to exist before the module is opened, since a sequencer opened without a lane
    // is passed over.
    auto* other = add(gridSequencerType);
    playlist.addColumn(other->getId());
    inspect(other);
    EXPECT_EQ(listed(), (std::vector<Operator*>{other}));
    EXPECT_EQ(operatorIds(), (std::vector<int>{other->getId()}));

    auto* laneless = add(monoSequencerType);
    inspect(laneless);
    EXPECT_EQ(openModule.getModule(), laneless);
    EXPECT_EQ(listed(), (std::vector<Operator*>{other})) << "a sequencer without a lane changes nothing";

    // This one has a lane and is opened, so only its type keeps it out.
    auto* arpeggiator = add(arpeggiatorType);
    playlist.addColumn(arpeggiator->getId());
    inspect(arpeggiator);
    EXPECT_EQ(listed(), (std::vector<Operator*>{other})) << "only step sequencers are play lanes";
}
