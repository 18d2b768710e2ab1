#include "patterns/RowEditActions.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

namespace
{

/** Accessors of operator attributes throw when the target is gone; here that is a failed action. */
template <typename A>
A* resolveQuietly(const std::shared_ptr<Accessor<A>>& accessor)
{
    if (accessor == nullptr)
        return nullptr;

    try
    {
        return accessor->get();
    }
    catch (const std::bad_cast&)
    {
        return nullptr;
    }
}

bool differ(double a, double b) noexcept
{
    return a != b || std::isnan(a) || std::isnan(b);
}

} // namespace

ChangeRowAction::ChangeRowAction(std::shared_ptr<Accessor<RowAttr>> targetAccessor, std::map<int, Change> stepChanges)
    : target(std::move(targetAccessor)), changes(std::move(stepChanges))
{
}

RowAttr* ChangeRowAction::resolve() const
{
    return resolveQuietly(target);
}

bool ChangeRowAction::apply(bool after)
{
    auto* row = resolve();
    if (row == nullptr)
        return false;

    for (const auto& [step, change] : changes)
        if (step >= 0 && step < RowAttr::numSteps)
            row->setValue(step, after ? change.after : change.before, Attribute::Notification::dontSend);

    if (!changes.empty())
        row->notifyChanged();

    return true;
}

bool ChangeRowAction::perform()
{
    return apply(true);
}

bool ChangeRowAction::undo()
{
    return apply(false);
}

bool ChangeRowAction::canMeldWith(const MeldableAction* later) const
{
    const auto* other = dynamic_cast<const ChangeRowAction*>(later);
    if (other == nullptr)
        return false;

    const auto* mine = resolve();
    return mine != nullptr && mine == other->resolve();
}

void ChangeRowAction::meldWith(const MeldableAction* later)
{
    const auto* other = dynamic_cast<const ChangeRowAction*>(later);
    if (other == nullptr)
        return;

    for (const auto& [step, change] : other->changes)
    {
        auto found = changes.find(step);
        if (found != changes.end())
            found->second.after = change.after;
        else
            changes.emplace(step, change);
    }
}

//==============================================================================
ChangePolyPitchAction::ChangePolyPitchAction(std::shared_ptr<Accessor<GridAttr>> targetAccessor,
                                             std::map<Cell, bool> cellChanges)
    : target(std::move(targetAccessor)), changes(std::move(cellChanges))
{
}

GridAttr* ChangePolyPitchAction::resolve() const
{
    return resolveQuietly(target);
}

bool ChangePolyPitchAction::apply(bool forward)
{
    auto* grid = resolve();
    if (grid == nullptr)
        return false;

    for (const auto& [cell, on] : changes)
        if (cell.first < grid->getNumRows() && cell.second < GridAttr::numSteps)
            grid->setCell(cell.first, cell.second, forward ? on : !on, Attribute::Notification::dontSend);

    if (!changes.empty())
        grid->notifyChanged();

    return true;
}

bool ChangePolyPitchAction::perform()
{
    return apply(true);
}

bool ChangePolyPitchAction::undo()
{
    return apply(false);
}

bool ChangePolyPitchAction::canMeldWith(const MeldableAction* later) const
{
    const auto* other = dynamic_cast<const ChangePolyPitchAction*>(later);
    if (other == nullptr)
        return false;

    const auto* mine = resolve();
    return mine != nullptr && mine == other->resolve();
}

void ChangePolyPitchAction::meldWith(const MeldableAction* later)
{
    const auto* other = dynamic_cast<const ChangePolyPitchAction*>(later);
    if (other == nullptr)
        return;

    for (const auto& [cell, on] : other->changes)
    {
        auto found = changes.find(cell);
        if (found == changes.end())
            changes.emplace(cell, on);
        else if (found->second != on)
            changes.erase(found);
    }
}

//==============================================================================
std::shared_ptr<ChangeRowAction> makeChangeRowAction(const StepValues& before, const StepValues& after,
                                                     int firstStep, int endStep,
                                                     std::shared_ptr<Accessor<RowAttr>> target)
{
    std::map<int, ChangeRowAction::Change> changes;
    const auto end = std::min({endStep, before.getNumSteps(), after.getNumSteps()});

    for (int step = std::max(0, firstStep); step < end; ++step)
    {
        const auto old = before.get(step);
        const auto now = after.get(step);
        if (differ(old, now))
            changes.emplace(step, ChangeRowAction::Change{old, now});
    }

    return std::make_shared<ChangeRowAction>(std::move(target), std::move(changes));
}

std::shared_ptr<ChangePolyPitchAction> makeChangePolyPitchAction(const GridBits& before, const GridBits& after,
                                                                 int firstStep, int firstRow, int endStep,
                                                                 int endRow,
                                                                 std::shared_ptr<Accessor<GridAttr>> target)
{
    std::map<ChangePolyPitchAction::Cell, bool> changes;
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
