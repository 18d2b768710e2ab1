#pragma once

#include "patterns/KeyedEditAction.h"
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
    of every step that changed: performing sets the after values, undoing the
    before values. Melds with a later ChangeRowAction of the same row: steps it
    also touched take its after values, new steps join. Message thread.
*/
struct RowStepChange
{
    double before = 0.0;
    double after = 0.0;
};

class ChangeRowAction : public KeyedEditAction<ChangeRowAction, RowAttr, int, RowStepChange>
{
public:
    using Change = RowStepChange;
    using KeyedEditAction::KeyedEditAction;

    static void write(RowAttr& row, int step, const Change& change, bool forward);
    static void meld(Changes& changes, int step, const Change& later);
};

/**
    An edit of a grid of on/off cells (the poly sequencer's pitches), as the
    new state of every cell that changed; the old state is its negation. Melds
    with a later edit of the same grid: a cell switched back cancels out.
*/
class ChangePolyPitchAction
    : public KeyedEditAction<ChangePolyPitchAction, GridAttr, std::pair<std::int8_t, std::int16_t>, bool>
{
public:
    /** Row 0 .. 127, then step 0 .. 32767; ordered by row, then step. */
    using Cell = std::pair<std::int8_t, std::int16_t>;
    using KeyedEditAction::KeyedEditAction;

    static void write(GridAttr& grid, const Cell& cell, bool on, bool forward);
    static void meld(Changes& changes, const Cell& cell, bool later);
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
std::shared_ptr<ChangePolyPitchAction> makeChangePolyPitchAction(const GridBits& before,
                                                                 const GridBits& after, int firstStep,
                                                                 int firstRow, int endStep, int endRow,
                                                                 std::shared_ptr<Accessor<GridAttr>> target);
