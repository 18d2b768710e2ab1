/*
 * Exercises dragging a block of cells with GroupEdit: rows or grids are added first, then segments
 * that name the cells to carry, and then move is called with a step offset, a value or sub-row
 * delta and a mode. Each move is worked out from the saved content and the original position, not
 * from the previous move, so a drag can wander and come back without loss. The tests read the
 * outcome from the working rows and from selection. The last test covers the builders that choose
 * a segment type for a row.
 */
#include "sequencers/RowIds.h"
#include "sequencers/transforms/GroupEdit.h"
#include "sequencers/transforms/SegmentBuilders.h"

#include <gtest/gtest.h>

using namespace transform;

namespace
{
constexpr int row = 31;
constexpr int other = 32;
constexpr int gridKey = 33;

StepValues valuesOf(std::vector<double> steps)
{
    StepValues values(3, 0.0, static_cast<int>(steps.size()));
    for (size_t i = 0; i < steps.size(); ++i)
        values.set(static_cast<int>(i), steps[i]);
    return values;
}

// Copies the steps out so that a failed comparison prints the numbers.
std::vector<double> stepValuesOf(const StepValues& values)
{
    std::vector<double> steps;
    for (int i = 0; i < values.getNumSteps(); ++i)
        steps.push_back(values.get(i));
    return steps;
}

// Each step holds its own index, so a value found after a move tells which step it came from.
const std::vector<double> ramp{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};

/** A 16-step pattern with a row under the mouse (range 0 .. 20, interval 1, default 99) and a second row. */
struct Drag
{
    Drag()
    {
        edit.addRow(row, valuesOf(ramp), 0, 20, 1, 99);
        edit.addRow(other, valuesOf(ramp), 0, 20, 1, 99);
    }

    // The first argument to make is the row under the mouse, here row for both rows, which is why
    // a value delta leaves other alone. Segments made with selected false still carry their steps
    // along.
    void select(const CellRegion& region, bool selected = true)
    {
        edit.addSegment(SegmentBuilderImpl().make(row, region, selected));
    }

    GroupEdit edit{16};
};
} // namespace

TEST(GroupEdit, OffsetsKeepTheMovedCellsInsideThePattern)
{
    Drag drag;
    drag.select({row, 2, 0, 4, 1});
    // The block covers steps 2 to 5 of 16, so it can go 2 steps left and 16 - (2 + 4) = 10 right.
    EXPECT_EQ(drag.edit.getMinOffset(), -2);
    EXPECT_EQ(drag.edit.getMaxOffset(), 10);

    // An offset beyond the limits is cut back, not refused: -5 becomes -2 and the block lands on
    // 0; 20 becomes 10 and it lands on 12.
    drag.edit.move(-5, 0, 0);
    EXPECT_EQ(drag.edit.selection(), (CellRegionList{{row, 0, 0, 4, 1}}));
    drag.edit.move(20, 0, 0);
    EXPECT_EQ(drag.edit.selection(), (CellRegionList{{row, 12, 0, 4, 1}}));
}

TEST(GroupEdit, MovingVacatesOrCopiesAndMovingBackRestoresExactly)
{
    Drag drag;
    drag.select({row, 2, 0, 4, 1});
    drag.select({other, 2, 0, 4, 1}, false);

    const auto repaint = drag.edit.move(1, 0, 0);
    // The repaint area joins the old place, steps 2 to 5, with the new one, steps 3 to 6, hence 5
    // steps from 2.
    EXPECT_FALSE(repaint.differs(CellRegionList{{row, 2, 0, 5, 1}, {other, 2, 0, 5, 1}}));
    // Mode 0 vacates the source: step 2 falls back to the default 99, steps 3 to 6 take the values
    // 2 to 5, and the old 6 is covered.
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(row)),
              (std::vector<double>{0, 1, 99, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(other)), stepValuesOf(*drag.edit.findWorkingRow(row)));

    EXPECT_TRUE(drag.edit.move(1, 0, 0).isEmpty());  // nothing changed
    EXPECT_FALSE(drag.edit.move(1, 0, 1).isEmpty()); // only the mode changed: the sources are rewritten
    // Mode 1 copies, so step 2 has its own value 2 again and step 3 holds the moved copy of it.
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(row)),
              (std::vector<double>{0, 1, 2, 2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15}));

    // Offset 0 also brings back the 6 that the moved block had covered, which works because the
    // saved row is left untouched by moves.
    drag.edit.move(0, 0, 0);
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(row)), ramp);
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(other)), ramp);
    EXPECT_EQ(stepValuesOf(*drag.edit.findSavedRow(row)), ramp);

    drag.edit.move(3, 0, 0);
    drag.edit.reset();
    EXPECT_EQ(stepValuesOf(*drag.edit.findWorkingRow(row)), ramp);
}

TEST(GroupEdit, AValueDeltaChangesOnlyTheRowUnderTheMouseSnappedToItsRange)
{
    Drag drag;
    drag.select({row, 0, 0, 2, 1});
    drag.select({other, 0, 0, 2, 1});
    drag.edit.move(0, 19.6, 1);

    // Step 0 gets 0 + 19.6, which snaps to 20. Step 1 gets 20.6, which is held at the maximum of
    // 20.
    EXPECT_EQ(drag.edit.findWorkingRow(row)->get(0), 20.0);
    EXPECT_EQ(drag.edit.findWorkingRow(row)->get(1), 20.0);
    EXPECT_EQ(drag.edit.findWorkingRow(other)->get(1), 1.0);
}

TEST(GroupEdit, GridCellsAreLaidOverOthersAndSubRowMovesStayInsideTheAllowedSubRows)
{
    GroupEdit edit(8);
    GridBits bits(6, 8);
    bits.set(1, 0, true);
    bits.set(2, 1, true);
    bits.set(4, 1, true);
    // Just sub-rows 1 to 4 of the 6 may be used. The block is 2 high and starts at 1, so the delta
    // of 10 is cut to 2.
    edit.addGrid(gridKey, bits, 1, 4);
    edit.addSegment(std::make_unique<SimpleGridSegment>(CellRegion{gridKey, 0, 1, 2, 2}, true, true));

    edit.move(0, 10, 1); // as far up as the block fits: sub-rows 3 and 4
    EXPECT_EQ(edit.selection(), (CellRegionList{{gridKey, 0, 3, 2, 2}}));
    const auto* working = edit.findWorkingGrid(gridKey);
    EXPECT_TRUE(working->get(3, 0));
    EXPECT_TRUE(working->get(4, 1)); // both the moved cell and the one that was there
    EXPECT_TRUE(working->get(1, 0)); // copy mode keeps the source

    edit.move(0, -10, 0);
    EXPECT_EQ(edit.selection(), (CellRegionList{{gridKey, 0, 1, 2, 2}}));
}

TEST(GroupEdit, ACompositeSegmentMovesItsStepsToASiblingRowByWholeRows)
{
    const std::vector<int> siblings{40, 41, 42, 43, 44, 45, 46, 47};
    struct Case
    {
        double delta;
        int landsOn;
    };
    // The delta is cut towards zero to whole rows, and the target is kept within the siblings:
    // from 43, 2.9 gives 45, -2.9 gives 41 and 9.0 stops at 47.
    for (const auto& c : {Case{2.0, 45}, Case{2.9, 45}, Case{-2.9, 41}, Case{9.0, 47}})
    {
        GroupEdit edit(8);
        for (const int key : siblings)
            edit.addRow(key, valuesOf({key * 1.0, key * 1.0, 0, 0, 0, 0, 0, 0}), 0, 100, 1, 0);
        edit.addSegment(
            std::make_unique<CompositeRowSegment>(CellRegion{43, 0, 0, 2, 1}, true, siblings, true, false));
        edit.move(0, c.delta, 0);
        EXPECT_EQ(edit.selection(), (CellRegionList{{c.landsOn, 0, 0, 2, 1}})) << c.delta;
        EXPECT_EQ(edit.findWorkingRow(c.landsOn)->get(1), 43.0) << c.delta;
    }
}

TEST(SegmentBuilders, EachKindMakesTheSegmentItsRowsNeed)
{
    const CellRegion gate5{rowids::partGateRow[5], 0, 0, 2, 1};
    auto composite = GridSeqSegmentBuilder().make(rowids::onCells, gate5, false);
    ASSERT_NE(dynamic_cast<CompositeRowSegment*>(composite.get()), nullptr);
    // The index is the row's place among its siblings, so part 5's gate row answers 5.
    EXPECT_EQ(dynamic_cast<CompositeRowSegment*>(composite.get())->getRowIndex(), 5);

    const CellRegion probability5{rowids::partProbabilityRow[5], 0, 0, 2, 1};
    EXPECT_NE(
        dynamic_cast<RowSegment*>(GridSeqSegmentBuilder().make(rowids::onCells, probability5, true).get()),
        nullptr);

    const CellRegion cells{rowids::onCells, 0, 0, 2, 1};
    // With the grid sequencer the cells may change sub-row even when unselected; for the poly
    // pitches below that depends on the selected flag.
    auto unselectedCells = GridSeqSegmentBuilder().make(rowids::onCells, cells, false);
    EXPECT_TRUE(dynamic_cast<SimpleGridSegment*>(unselectedCells.get())->movesSubRows());

    const CellRegion pitches{rowids::pitches, 0, 60, 2, 1};
    auto unselectedPitches = PolySeqSegmentBuilder().make(rowids::pitches, pitches, false);
    EXPECT_FALSE(dynamic_cast<SimpleGridSegment*>(unselectedPitches.get())->movesSubRows());
    auto selectedPitches = PolySeqSegmentBuilder().make(rowids::pitches, pitches, true);
    EXPECT_TRUE(dynamic_cast<SimpleGridSegment*>(selectedPitches.get())->movesSubRows());
}
