#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "values/grids/GridAttr.h"
#include "values/grids/GridBits.h"
#include "values/grids/RowAttr.h"
#include "values/grids/StepValues.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>

/**
    An edit of a row of per-step numbers, as the values before and after it
    of every step that changed. Performing sets the after values, undoing the
    before values, each time without notifying per step and then notifying the
    row once (when there is anything to set).

    Melds with a later ChangeRowAction whose target resolves to the same row:
    steps it also touched take its after values, new steps join. The target is
    resolved on every use; when it cannot be found (the operator or pattern
    is gone) perform and undo return false, changing nothing, and nothing
    melds. Message thread.
*/
class ChangeRowAction : public MeldableAction
{
public:
    struct Change
    {
        double before = 0.0;
        double after = 0.0;
    };

    ChangeRowAction(std::shared_ptr<Accessor<RowAttr>> target, std::map<int, Change> changes);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

    const std::map<int, Change>& getChanges() const noexcept { return changes; }

private:
    bool apply(bool after);
    RowAttr* resolve() const;

    std::shared_ptr<Accessor<RowAttr>> target;
    std::map<int, Change> changes;
};

/**
    An edit of a grid of on/off cells (the poly sequencer's pitches), as the
    new state of every cell that changed; the old state is its negation. Melds
    with a later edit of the same grid: a cell switched back cancels out.
    Resolution and failure as for ChangeRowAction.
*/
class ChangePolyPitchAction : public MeldableAction
{
public:
    /** Row 0 .. 127, then step 0 .. 32767; ordered by row, then step. */
    using Cell = std::pair<std::int8_t, std::int16_t>;

    ChangePolyPitchAction(std::shared_ptr<Accessor<GridAttr>> target, std::map<Cell, bool> changes);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

    const std::map<Cell, bool>& getChanges() const noexcept { return changes; }

private:
    bool apply(bool forward);
    GridAttr* resolve() const;

    std::shared_ptr<Accessor<GridAttr>> target;
    std::map<Cell, bool> changes;
};

/**
    The steps in [firstStep, endStep) whose values differ between the copies
    (a NaN on either side differs), clamped to the copies' length.
*/
std::shared_ptr<ChangeRowAction> makeChangeRowAction(const StepValues& before, const StepValues& after,
                                                     int firstStep, int endStep,
                                                     std::shared_ptr<Accessor<RowAttr>> target);

/**
    The cells in rows [firstRow, endRow) and steps [firstStep, endStep) whose
    state differs between the copies, clamped to the copies' size and to rows
    0 .. 127 and steps 0 .. 32767.
*/
std::shared_ptr<ChangePolyPitchAction> makeChangePolyPitchAction(const GridBits& before, const GridBits& after,
                                                                 int firstStep, int firstRow, int endStep,
                                                                 int endRow,
                                                                 std::shared_ptr<Accessor<GridAttr>> target);
