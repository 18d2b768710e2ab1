/*
 * Covers the bit grid's XML form, its word storage when resized, and the undoable actions that set
 * cells or dimensions. Helpers build grids and read them back as a set of row and column pairs, so
 * a whole grid is compared at once. The action tests share one grid through an accessor: they
 * perform actions, sometimes meld a later one into an earlier one, and then undo or redo the
 * result.
 */
#include "values/grids/Bitgrid.h"
#include "values/actions/BitgridActions.h"

#include "AttributeTestSupport.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

using attr::Bitgrid;

namespace
{

using Cells = std::set<std::pair<int, int>>;

Cells setCells(Bitgrid& g)
{
    Cells cells;
    Bitgrid::ScopedWrite view(g);
    for (int r = 0; r < view.getNumRows(); ++r)
        for (int c = 0; c < view.getNumColumns(); ++c)
            if (view.get(r, c))
                cells.insert({r, c});
    return cells;
}

// The new size is made on a snapshot, and commit has to come last to bring it to the grid.
void resize(Bitgrid& g, int rows, int columns)
{
    Bitgrid::Snapshot s(g);
    s.resize(rows, columns);
    s.commit();
}

void set(Bitgrid& g, const Cells& cells)
{
    Bitgrid::ScopedWrite view(g);
    for (auto [r, c] : cells)
        view.set(r, c, true);
}

std::unique_ptr<juce::XmlElement> saved(const Bitgrid& g)
{
    auto e = std::make_unique<juce::XmlElement>("bits");
    g.saveToXml(*e);
    return e;
}

// A null argument leaves that child out altogether, which differs from a child with empty text.
std::unique_ptr<juce::XmlElement> element(const char* rows, const char* columns, const char* data)
{
    auto e = std::make_unique<juce::XmlElement>("bits");
    if (rows != nullptr)
        e->createNewChildElement("NumRows")->addTextElement(rows);
    if (columns != nullptr)
        e->createNewChildElement("NumColumns")->addTextElement(columns);
    if (data != nullptr)
        e->createNewChildElement("Data")->addTextElement(data);
    return e;
}

struct BitgridActions : ::testing::Test
{
    // The accessor shares this slot rather than the grid itself, so actions and tests both go
    // through the slot to reach the grid; hence the double dereference in grid().
    std::shared_ptr<std::unique_ptr<Bitgrid>> slot =
        std::make_shared<std::unique_ptr<Bitgrid>>(std::make_unique<Bitgrid>());
    std::shared_ptr<Accessor<Bitgrid>> accessor = std::make_shared<SlotAccessor<Bitgrid>>(slot);
    Bitgrid& grid() { return **slot; }
};

} // namespace

TEST(Bitgrid, aNewGridSavesEightByEightClearCellsAndLoadsBack)
{
    Bitgrid g;
    auto e = saved(g);
    EXPECT_EQ(e->getChildByName("NumRows")->getAllSubText(), "8");
    EXPECT_EQ(e->getChildByName("NumColumns")->getAllSubText(), "8");
    // The number before the first dot is the byte count: 64 cells are 8 bytes. Each character
    // after it carries six bits, so 64 bits take 11, and JUCE writes six clear bits as a dot.
    EXPECT_EQ(e->getChildByName("Data")->getAllSubText(), "8." + juce::String::repeatedString(".", 11));

    Bitgrid loaded;
    set(loaded, {{1, 1}});
    // Starts from another size, so the 8 by 8 found below can only come from the load.
    resize(loaded, 2, 2);
    ASSERT_TRUE(loaded.loadFromXml(*e));
    EXPECT_EQ(loaded.getNumRows(), 8);
    EXPECT_EQ(loaded.getNumColumns(), 8);
}

TEST(Bitgrid, aThreeByThreeDiagonalRoundTripsThroughItsBase64Text)
{
    Bitgrid g;
    resize(g, 3, 3);
    set(g, {{0, 0}, {1, 1}, {2, 2}});
    auto e = saved(g);
    // Nine cells need two bytes, hence the 2, and their 16 bits take three characters of six bits
    // each.
    EXPECT_EQ(e->getChildByName("Data")->getAllSubText(), "2.QD.");

    Bitgrid loaded;
    ASSERT_TRUE(loaded.loadFromXml(*e));
    EXPECT_EQ(loaded.getNumRows(), 3);
    EXPECT_EQ(setCells(loaded), (Cells{{0, 0}, {1, 1}, {2, 2}}));
    EXPECT_EQ(saved(loaded)->getChildByName("Data")->getAllSubText(), "2.QD.");
}

TEST(Bitgrid, anEmptyGridSavesNoBytesAndLoadsBack)
{
    Bitgrid g;
    // No rows means no cells and no bytes, yet the column count of 5 must still survive the round
    // trip.
    resize(g, 0, 5);
    auto e = saved(g);
    EXPECT_EQ(e->getChildByName("Data")->getAllSubText(), "0.");

    Bitgrid loaded;
    EXPECT_TRUE(loaded.loadFromXml(*e));
    EXPECT_EQ(loaded.getNumRows(), 0);
    EXPECT_EQ(loaded.getNumColumns(), 5);
}

TEST(Bitgrid, shrinkingARowClearsTheBitsItDropsSoGrowingShowsThemClear)
{
    Bitgrid::Buffer b;
    // Words hold 32 columns each, so 40 columns take two and column 32 is the lowest bit of the
    // second.
    b.resize(3, 40);
    for (int c = 30; c < 40; ++c)
        b.set(1, c, true);
    EXPECT_EQ(b.rows[1].words.size(), 2u);

    b.resize(3, 33);
    EXPECT_EQ(b.rows[1].words.size(), 2u);
    // At 33 columns only column 32 is left in the second word, hence the value 1. If the bits of
    // columns 33 to 39 stayed in the word, growing the row would bring them back.
    EXPECT_EQ(b.rows[1].words[1], 1u);

    b.resize(3, 40);
    for (int c = 33; c < 40; ++c)
        EXPECT_FALSE(b.get(1, c)) << c;
    EXPECT_TRUE(b.get(1, 32));
}

TEST(Bitgrid, dataShorterThanTheCellsIsRefusedWithTheReadDimensionsInPlace)
{
    Bitgrid g;
    // 2 by 8 cells need two bytes and the data declares none. The load fails, but the grid already
    // has the new dimensions with clear cells, so a false result doesn't mean an unchanged grid.
    EXPECT_FALSE(g.loadFromXml(*element("2", "8", "0.")));
    EXPECT_EQ(g.getNumRows(), 2);
    EXPECT_EQ(g.getNumColumns(), 8);
    EXPECT_TRUE(setCells(g).empty());
}

TEST_F(BitgridActions, resizingToFourByFourAndUndoingRestoresEveryRemovedCellOnce)
{
    // Only (0,0) and (3,3) lie inside 4 by 4. The others fall outside by row, by column or by
    // both, and undo has to bring back all three sorts.
    Cells all{{0, 0}, {2, 6}, {5, 1}, {7, 7}, {6, 3}, {3, 3}};
    set(grid(), all);

    auto action = attr::makeSetDimensionsAction(accessor, 4, 4);
    ASSERT_TRUE(action->perform());
    EXPECT_EQ(setCells(grid()), (Cells{{0, 0}, {3, 3}}));

    ASSERT_TRUE(action->undo());
    EXPECT_EQ(grid().getNumRows(), 8);
    EXPECT_EQ(setCells(grid()), all);
}

TEST_F(BitgridActions, aMeldedShrinkAndGrowRedoesToClearCells)
{
    set(grid(), {{7, 7}});
    auto shrink = attr::makeSetDimensionsAction(accessor, 4, 4);
    shrink->perform();
    auto grow = attr::makeSetDimensionsAction(accessor, 8, 8);
    grow->perform();
    ASSERT_TRUE(shrink->canMeldWith(grow.get()));
    // The melded action starts and ends at 8 by 8, but its redo must not be treated as no change:
    // passing through 4 by 4 lost the cell at (7,7), so the result has to be clear.
    shrink->meldWith(grow.get());

    shrink->undo();
    EXPECT_EQ(setCells(grid()), (Cells{{7, 7}}));
    shrink->perform();
    EXPECT_TRUE(setCells(grid()).empty());
}

TEST_F(BitgridActions, togglingACellOnAndOffWithinOneMeldLeavesNothingToUndo)
{
    int notified = 0;
    countNotifications(grid(), notified);

    auto on = attr::makeSetBitsAction(accessor, {{2, 3, true}});
    on->perform();
    auto off = attr::makeSetBitsAction(accessor, {{2, 3, false}});
    off->perform();
    ASSERT_TRUE(on->canMeldWith(off.get()));
    on->meldWith(off.get());

    set(grid(), {{2, 3}});
    // The cell was set again outside the actions. Undoing the first action alone would clear it;
    // after melding, on and off cancel out and undo leaves it set.
    on->undo();
    EXPECT_EQ(setCells(grid()), (Cells{{2, 3}}));
    EXPECT_EQ(notified, 3);
}

TEST_F(BitgridActions, cellActionsUndoToTheOppositeValuesAndSkipCellsOutsideTheGrid)
{
    // The new grid is 8 by 8, so (9,9) and (-1,0) are skipped without failing the action, and undo
    // only has (0,1) to turn back.
    auto action = attr::makeSetBitsAction(accessor, {{0, 1, true}, {9, 9, true}, {-1, 0, true}});
    action->perform();
    EXPECT_EQ(setCells(grid()), (Cells{{0, 1}}));
    action->undo();
    EXPECT_TRUE(setCells(grid()).empty());
}

TEST_F(BitgridActions, actionsOfOtherKindsOrOtherGridsDoNotMeld)
{
    auto otherSlot = std::make_shared<std::unique_ptr<Bitgrid>>(std::make_unique<Bitgrid>());
    auto bits = attr::makeSetBitsAction(accessor, {{0, 0, true}});
    // Same cell and value as the action above, so the grid is the only difference that can prevent
    // melding.
    auto elsewhere =
        attr::makeSetBitsAction(std::make_shared<SlotAccessor<Bitgrid>>(otherSlot), {{0, 0, true}});
    auto dims = attr::makeSetDimensionsAction(accessor, 2, 2);

    EXPECT_FALSE(bits->canMeldWith(elsewhere.get()));
    EXPECT_FALSE(bits->canMeldWith(dims.get()));
    EXPECT_FALSE(dims->canMeldWith(bits.get()));
}

TEST_F(BitgridActions, dimensionsAreHeldInsideTheRangeADocumentMayHold)
{
    struct Case
    {
        int rows, columns, storedRows, storedColumns;
    };

    // Negative dimensions become 0, and 5000 rows are cut to the maximum. For 4096 by 4096 the
    // rows are kept and the columns reduced to 256, which makes 1048576 cells in total.
    for (auto c : std::vector<Case>{{-1, 3, 0, 3},
                                    {3, -7, 3, 0},
                                    {5000, 1, Bitgrid::maxDimension, 1},
                                    {4096, 4096, 4096, 256},
                                    {2, 40, 2, 40}})
    {
        auto action = attr::makeSetDimensionsAction(accessor, c.rows, c.columns);
        action->perform();
        EXPECT_EQ(grid().getNumRows(), c.storedRows) << c.rows << " x " << c.columns;
        EXPECT_EQ(grid().getNumColumns(), c.storedColumns) << c.rows << " x " << c.columns;
        // The rows share one grid, so this undo also puts it back to 8 by 8 for the next case.
        action->undo();
        EXPECT_EQ(grid().getNumRows(), 8);
        EXPECT_EQ(grid().getNumColumns(), 8);
    }
}
