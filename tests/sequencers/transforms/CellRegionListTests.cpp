/*
 * Pins down the region arithmetic that cell selections are built on: subtracting, adding,
 * clipping, comparing and querying rectangles of steps and sub-rows within a row key. Tests that
 * care how cells are split compare the entries in order through entriesOf, while tests that care
 * just about the covered cells use differs. The same cells can therefore pass one kind of check
 * and fail the other.
 */
#include "sequencers/transforms/CellRegionList.h"

#include <gtest/gtest.h>

#include <ostream>

// GoogleTest finds this through argument-dependent lookup, so it has to stand in the namespace of
// CellRegion and not in the anonymous one below. Failed comparisons then show the five fields.
void PrintTo(const CellRegion& r, std::ostream* os)
{
    *os << "{" << r.rowKey << ", " << r.step << ", " << r.subRow << ", " << r.numSteps << ", " << r.numSubRows
        << "}";
}

namespace
{
constexpr int r = 7;
constexpr int q = 9;

std::vector<CellRegion> entriesOf(const CellRegionList& list)
{
    return list.getEntries();
}
} // namespace

TEST(CellRegionList, SubtractingTheMiddleLeavesTopLeftRightAndBottomAfterTheUntouchedEntries)
{
    CellRegionList list{{r, 0, 0, 4, 3}, {q, 0, 0, 1, 1}};
    // Takes steps 1 and 2 of sub-row 1 out of a block of 4 by 3. The 12 cells become 4 + 1 + 1 + 4
    // = 10, and the split entry moves behind the untouched q entry.
    list.subtractRaw({r, 1, 1, 2, 1});

    const std::vector<CellRegion> expected{
        {q, 0, 0, 1, 1}, {r, 0, 0, 4, 1}, {r, 0, 1, 1, 1}, {r, 3, 1, 1, 1}, {r, 0, 2, 4, 1}};
    EXPECT_EQ(entriesOf(list), expected);
}

TEST(CellRegionList, AddingSplitsAroundExistingEntriesAndCoalescesOnlyEqualExtentsAlongAWholeEdge)
{
    struct Case
    {
        // Printed when the case fails, since the loop gives every case the same line.
        const char* what;
        std::vector<CellRegion> start;
        CellRegion added;
        std::vector<CellRegion> expected;
    };
    const Case cases[] = {
        {"overlap to the right merges into one", {{r, 0, 0, 4, 1}}, {r, 2, 0, 4, 1}, {{r, 0, 0, 6, 1}}},
        {"inside an entry changes nothing", {{r, 0, 0, 4, 1}}, {r, 1, 0, 1, 1}, {{r, 0, 0, 4, 1}}},
        {"covering an entry keeps it and merges the pieces around",
         {{r, 2, 0, 2, 1}},
         {r, 0, 0, 6, 1},
         {{r, 0, 0, 6, 1}}},
        {"touching with unequal sub-rows stays apart",
         {{r, 0, 0, 2, 1}},
         {r, 2, 0, 2, 2},
         {{r, 0, 0, 2, 1}, {r, 2, 0, 2, 2}}},
        {"stacked sub-rows of equal steps merge", {{r, 0, 1, 4, 1}}, {r, 0, 0, 4, 1}, {{r, 0, 0, 4, 2}}},
        {"other rows never interact", {{r, 0, 0, 2, 1}}, {q, 0, 0, 2, 1}, {{r, 0, 0, 2, 1}, {q, 0, 0, 2, 1}}},
        {"a region without cells is appended",
         {{r, 0, 0, 2, 1}},
         {r, 5, 0, 0, 1},
         {{r, 0, 0, 2, 1}, {r, 5, 0, 0, 1}}},
    };

    for (const auto& c : cases)
    {
        // A fresh list per case, filled entry by entry, so that the one add afterwards is the
        // operation under test.
        CellRegionList list;
        for (const auto& e : c.start)
            list.insertRaw(e);
        list.add(c.added);
        EXPECT_EQ(entriesOf(list), c.expected) << c.what;
    }
}

TEST(CellRegionList, ClipToStepsShortensEntriesThatReachPastTheEndAndDropsThoseBeyondIt)
{
    const CellRegionList list{{r, 14, 0, 4, 1}, {r, 16, 0, 2, 1}, {q, 0, 0, 3, 1}};
    // The first entry would end at 14 + 4 = 18 and keeps 16 - 14 = 2 steps. The second begins at
    // 16, the exclusive end, so nothing of it is left.
    const std::vector<CellRegion> expected{{r, 14, 0, 2, 1}, {q, 0, 0, 3, 1}};
    EXPECT_EQ(entriesOf(CellRegionList::clipToSteps(list, 16)), expected);
}

TEST(CellRegionList, DiffersComparesCellsNotHowTheyAreSplit)
{
    const CellRegionList whole{{r, 0, 0, 4, 1}};
    // The same four cells as whole, split in two and listed back to front.
    const CellRegionList halves{{r, 2, 0, 2, 1}, {r, 0, 0, 2, 1}};
    const CellRegionList more{{r, 0, 0, 5, 1}};
    const CellRegionList otherRow{{q, 0, 0, 4, 1}};

    EXPECT_FALSE(whole.differs(halves));
    EXPECT_FALSE(halves.differs(whole));
    EXPECT_TRUE(whole.differs(more));
    EXPECT_TRUE(more.differs(whole));
    EXPECT_TRUE(whole.differs(otherRow));
    EXPECT_FALSE(CellRegionList().differs(CellRegionList()));
}

TEST(CellRegionList, SymmetricDifferenceHoldsTheCellsInExactlyOneList)
{
    const CellRegionList a{{r, 0, 0, 4, 1}};
    const CellRegionList b{{r, 2, 0, 4, 1}, {q, 0, 0, 1, 1}};
    const auto result = CellRegionList::symmetricDifference(a, b);

    // Steps 2 and 3 lie in both lists and cancel out, leaving 0 to 1 from a and 4 to 5 from b.
    // Checked with differs because the order and splitting of the result are not part of the rule.
    EXPECT_FALSE(result.differs(CellRegionList{{r, 0, 0, 2, 1}, {r, 4, 0, 2, 1}, {q, 0, 0, 1, 1}}));
}

TEST(CellRegionList, QueriesOfBoundsContainmentAndOverlap)
{
    CellRegionList list{{r, 4, 2, 3, 2}, {q, 1, 0, 2, 1}, {r, 10, 0, 1, 1}};

    EXPECT_EQ(list.minStep(), 1);
    EXPECT_EQ(list.endStep(), 11);
    // Both r entries count here: the one at step 10 gives the lowest sub-row 0, the one at step 4
    // the end 2 + 2 = 4.
    EXPECT_EQ(list.minSubRow(r), 0);
    EXPECT_EQ(list.endSubRow(r), 4);
    EXPECT_FALSE(list.minSubRow(99).has_value());
    EXPECT_FALSE(list.endSubRow(99).has_value());
    EXPECT_FALSE(CellRegionList().minStep().has_value());
    EXPECT_FALSE(CellRegionList().endStep().has_value());

    // The index is the entry's position in the list, so the second r entry answers 2, with q
    // counted in between.
    EXPECT_EQ(list.contains(r, 6, 3).index, 0);
    EXPECT_EQ(list.contains(r, 10, 0).index, 2);
    // Step 7 is 4 + 3, one past the entry, and sub-row 1 below is one past the q entry.
    EXPECT_FALSE(list.contains(r, 7, 3).found);
    EXPECT_FALSE(list.contains(q, 1, 1).found);

    // The row keys are not compared; the result takes the first one's. Steps run from max(0, 2) to
    // min(4, 6), sub-rows from max(0, 1) to min(2, 5), which gives 2 by 1.
    EXPECT_EQ(CellRegionList::intersect({r, 0, 0, 4, 2}, {q, 2, 1, 4, 4}), CellRegion(r, 2, 1, 2, 1));
    // Without common steps both sizes become 0, although the sub-rows do overlap by one.
    EXPECT_EQ(CellRegionList::intersect({r, 0, 0, 2, 1}, {r, 5, 0, 2, 1}), CellRegion(r, 5, 0, 0, 0));
}
