/*
 * Checks the undoable edits of a step row and of a pitch grid. Making an action compares two
 * states and records the differences within the given bounds; perform() then writes the new values
 * and undo() the old ones. Both reach their target through an accessor, which a test can make
 * fail, and melding folds a later action into an earlier one so that one undo covers both.
 */
#include "patterns/RowEditActions.h"
#include "values/attributes/SyncNotifier.h"

#include "support/SequencerRanges.h"

#include <gtest/gtest.h>

#include <typeinfo>

namespace
{

/** Reaches whatever the test points it at; null, or a throw as operator accessors do, when told to. */
template <typename T>
struct PointedAccessor : Accessor<T>
{
    explicit PointedAccessor(T* t) : target(t) {}
    T* get() const override
    {
        if (throws)
            throw std::bad_cast();
        return target;
    }
    T* target;
    // Switched after the actions have been made, which works because they ask the accessor for the
    // target again at each attempt.
    bool throws = false;
};

struct ChangeCount : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

/** A row 0..1 in steps of 0 (any double) that counts its notifications. */
struct CountedRow
{
    CountedRow()
    {
        auto notifier = std::make_unique<SyncNotifier>();
        // The notifier refers to the changes member of this very object, so a rig has to stay
        // where it was built.
        notifier->addListener(&changes);
        row.addNotifier(std::move(notifier));
    }

    // Must stay above the row, which is constructed from it.
    controller::Range range{0, 1, 0};
    RowAttr row{3, range, 0.0};
    ChangeCount changes;
};

StepValues valuesOf(std::initializer_list<double> values)
{
    StepValues copy(3, 0.0, (int)values.size());
    int step = 0;
    for (const auto v : values)
        copy.set(step++, v);
    return copy;
}

} // namespace

TEST(ChangeRowAction, RecordsOnlyChangedStepsInsideTheRangeAndNotifiesOncePerPerform)
{
    CountedRow rig;
    const auto target = std::make_shared<PointedAccessor<RowAttr>>(&rig.row);
    const auto nan = std::nan("");

    // The bounds are half-open: 1 to 4 covers steps 1, 2 and 3. Step 1 is inside but holds 0.5 on
    // both sides, so it is not recorded.
    const auto action =
        makeChangeRowAction(valuesOf({0, 0.5, 0.5, nan, 0.2}), valuesOf({1, 0.5, 0.75, nan, 0.9}), 1, 4, target);
    EXPECT_EQ(action->getChanges().size(), 2u); // step 2, and step 3 (a NaN always differs); step 0 and 4 are outside

    ASSERT_TRUE(action->perform());
    EXPECT_EQ(rig.row.getValue(2), 0.75);
    EXPECT_EQ(rig.changes.count, 1);

    ASSERT_TRUE(action->undo());
    // The row held 0.0 before perform(). Undo writes the recorded "before" value, not what
    // perform() happened to overwrite.
    EXPECT_EQ(rig.row.getValue(2), 0.5);
    EXPECT_EQ(rig.changes.count, 2);

    // An action without changes still succeeds, but must not notify.
    const auto empty = makeChangeRowAction(valuesOf({0.1}), valuesOf({0.1}), 0, 1, target);
    ASSERT_TRUE(empty->perform());
    EXPECT_EQ(rig.changes.count, 2);
}

TEST(ChangeRowAction, MeldingKeepsTheFirstBeforeAndTheLastAfter)
{
    CountedRow rig;
    const auto target = std::make_shared<PointedAccessor<RowAttr>>(&rig.row);

    const auto first = makeChangeRowAction(valuesOf({0.5, 0}), valuesOf({0.75, 0}), 0, 2, target);
    const auto second = makeChangeRowAction(valuesOf({0.75, 0}), valuesOf({0.5, 0.25}), 0, 2, target);
    ASSERT_TRUE(first->canMeldWith(second.get()));
    first->meldWith(second.get());

    // Step 0 went from 0.5 to 0.75 and back. It stays in the merged action even though before and
    // after are now equal; step 1 joins from the second action.
    ASSERT_EQ(first->getChanges().size(), 2u);
    EXPECT_EQ(first->getChanges().at(0).before, 0.5);
    EXPECT_EQ(first->getChanges().at(0).after, 0.5);

    first->perform();
    EXPECT_EQ(rig.row.getValue(1), 0.25);
    first->undo();
    EXPECT_EQ(rig.row.getValue(0), 0.5);
    EXPECT_EQ(rig.row.getValue(1), 0.0);
}

TEST(ChangeRowAction, NeverMeldsAcrossRowsOrKinds)
{
    CountedRow a, b;
    const auto onA = makeChangeRowAction(valuesOf({0}), valuesOf({1}), 0, 1,
                                         std::make_shared<PointedAccessor<RowAttr>>(&a.row));
    const auto onB = makeChangeRowAction(valuesOf({0}), valuesOf({1}), 0, 1,
                                         std::make_shared<PointedAccessor<RowAttr>>(&b.row));
    EXPECT_FALSE(onA->canMeldWith(onB.get()));

    GridAttr grid(nullptr, 4);
    const auto onGrid = makeChangePolyPitchAction(GridBits(4, 4), GridBits(4, 4), 0, 0, 4, 4,
                                                  std::make_shared<PointedAccessor<GridAttr>>(&grid));
    // Asked in both directions, since each kind of action has to recognise the other as foreign.
    EXPECT_FALSE(onA->canMeldWith(onGrid.get()));
    EXPECT_FALSE(onGrid->canMeldWith(onA.get()));
}

TEST(ChangeRowAction, AMissingTargetFailsWithoutThrowing)
{
    CountedRow rig;
    const auto target = std::make_shared<PointedAccessor<RowAttr>>(&rig.row);
    const auto action = makeChangeRowAction(valuesOf({0}), valuesOf({1}), 0, 1, target);
    const auto other = makeChangeRowAction(valuesOf({1}), valuesOf({0}), 0, 1, target);

    // A throwing accessor must come out as a plain false from perform(), undo() and canMeldWith().
    // The two actions share a target, so nothing but the failed lookup prevents melding.
    target->throws = true;
    EXPECT_FALSE(action->perform());
    EXPECT_FALSE(action->undo());
    EXPECT_FALSE(action->canMeldWith(other.get()));

    target->throws = false;
    target->target = nullptr;
    EXPECT_FALSE(action->perform());
    EXPECT_EQ(rig.row.getValue(0), 0.0);
}

TEST(ChangePolyPitchAction, SetsChangedCellsAndMeldedSwitchBacksCancel)
{
    GridAttr grid(nullptr, 128);
    const auto target = std::make_shared<PointedAccessor<GridAttr>>(&grid);

    GridBits before(128, 16), after(128, 16);
    after.set(60, 3, true);
    after.set(64, 3, true);
    after.set(70, 15, true); // outside the steps given

    // Covers steps 0 to 7 of all 128 rows, so the cell at row 70, step 15 is left out although it
    // differs.
    const auto first = makeChangePolyPitchAction(before, after, 0, 0, 8, 128, target);
    EXPECT_EQ(first->getChanges().size(), 2u);
    ASSERT_TRUE(first->perform());
    EXPECT_TRUE(grid.getCell(60, 3));
    EXPECT_FALSE(grid.getCell(70, 15));

    GridBits off = after;
    off.set(60, 3, false);
    const auto second = makeChangePolyPitchAction(after, off, 0, 0, 8, 128, target);
    ASSERT_TRUE(second->perform());
    ASSERT_TRUE(first->canMeldWith(second.get()));
    // A cell has just two states, so a second change always restores the first one's "before" and
    // the entry can go. This differs from row values, where it stays.
    first->meldWith(second.get());
    EXPECT_EQ(first->getChanges().size(), 1u); // 60 went on and off again: nothing left to do there

    ASSERT_TRUE(first->undo());
    EXPECT_FALSE(grid.getCell(64, 3));
    // Undoing the merged action does not touch cell 60; it is already off because the second
    // action was performed.
    EXPECT_FALSE(grid.getCell(60, 3));
}
