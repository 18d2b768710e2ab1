/*
 * Records edits of step rows and grids as maps from a changed place to its change, writes them in
 * either direction without sending notifications, and melds a later edit into an earlier one. The
 * make functions compare a before and an after copy and keep only the places that differ.
 */
#include "patterns/RowEditActions.h"

#include <algorithm>
#include <cmath>

namespace
{

// NaN counts as different even from itself, so a step with NaN on either side is recorded.
bool differ(double a, double b) noexcept
{
    return a != b || std::isnan(a) || std::isnan(b);
}

} // namespace

void ChangeRowAction::write(RowAttr& row, int step, const Change& change, bool forward)
{
    if (step >= 0 && step < RowAttr::numSteps)
        row.setValue(step, forward ? change.after : change.before, Attribute::Notification::dontSend);
}

void ChangeRowAction::meld(Changes& changes, int step, const Change& later)
{
    auto found = changes.find(step);
    // The earliest before value survives: melding 3 to 5 into 0 to 3 gives 0 to 5, so one undo
    // returns to 0.
    if (found != changes.end())
        found->second.after = later.after;
    else
        changes.emplace(step, later);
}

//==============================================================================
void ChangePolyPitchAction::write(GridAttr& grid, const Cell& cell, bool on, bool forward)
{
    // Only the new state is stored and undo writes its opposite, which works because a recorded
    // cell is one that really changed.
    if (cell.first < grid.getNumRows() && cell.second < GridAttr::numSteps)
        grid.setCell(cell.first, cell.second, forward ? on : !on, Attribute::Notification::dontSend);
}

void ChangePolyPitchAction::meld(Changes& changes, const Cell& cell, bool later)
{
    // A cell switched on and then off ends where it began, so its entry is removed; if kept, a
    // redo would switch it on.
    auto found = changes.find(cell);
    if (found == changes.end())
        changes.emplace(cell, later);
    else if (found->second != later)
        changes.erase(found);
}

//==============================================================================
std::shared_ptr<ChangeRowAction> makeChangeRowAction(const StepValues& before, const StepValues& after,
                                                     int firstStep, int endStep,
                                                     std::shared_ptr<Accessor<RowAttr>> target)
{
    std::map<int, ChangeRowAction::Change> changes;
    const auto end = std::min({endStep, before.getNumSteps(), after.getNumSteps()});

    // The range is half open and clipped to both copies: -2 to 20 over 16 steps compares steps 0
    // to 15.
    for (int step = std::max(0, firstStep); step < end; ++step)
    {
        const auto old = before.get(step);
        const auto now = after.get(step);
        if (differ(old, now))
            changes.emplace(step, ChangeRowAction::Change{old, now});
    }

    return std::make_shared<ChangeRowAction>(std::move(target), std::move(changes));
}

std::shared_ptr<ChangePolyPitchAction> makeChangePolyPitchAction(const GridBits& before,
                                                                 const GridBits& after, int firstStep,
                                                                 int firstRow, int endStep, int endRow,
                                                                 std::shared_ptr<Accessor<GridAttr>> target)
{
    std::map<ChangePolyPitchAction::Cell, bool> changes;
    // The caps fit the casts below: int8_t holds rows up to 127 and int16_t steps up to 32767, so
    // no index wraps.
    const auto rowEnd = std::min({endRow, before.getNumRows(), after.getNumRows(), 128});
    const auto stepEnd = std::min({endStep, before.getNumSteps(), after.getNumSteps(), 32768});

    for (int row = std::max(0, firstRow); row < rowEnd; ++row)
        for (int step = std::max(0, firstStep); step < stepEnd; ++step)
        {
            const auto now = after.get(row, step);
            if (now != before.get(row, step))
                changes.emplace(ChangePolyPitchAction::Cell{(std::int8_t)row, (std::int16_t)step}, now);
        }

    return std::make_shared<ChangePolyPitchAction>(std::move(target), std::move(changes));
}
