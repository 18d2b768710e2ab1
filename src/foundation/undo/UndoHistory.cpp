#include "foundation/undo/UndoHistory.h"

#include "foundation/undo/MeldableAction.h"

#include <juce_core/juce_core.h>

UndoHistory::UndoHistory(ModifiedFlag& modifiedFlag, Clock clockToUse)
    : modified(modifiedFlag), clock(std::move(clockToUse))
{
    if (!clock)
        clock = [] { return juce::Time::getMillisecondCounter(); };
}

void UndoHistory::add(const std::shared_ptr<AbstractAction>& action, bool allowMeld)
{
    jassert(action != nullptr);
    const auto now = clock();

    if (cursor < actions.size())
    {
        actions.erase(actions.begin() + static_cast<std::ptrdiff_t>(cursor), actions.end());
    }
    else if (allowMeld &&
             cursor > 0
             // Measured as a difference so that the counter's wrap-around does not break a run.
             && static_cast<std::uint32_t>(now - lastAddTime) <= meldWindowMilliseconds)
    {
        auto* newest = actions[cursor - 1]->asMeldable();
        auto* later = action->asMeldable();

        if (newest != nullptr && later != nullptr && canMeld(*newest, *later))
        {
            newest->meldWith(later);
            lastAddTime = now;
            updateFlags();
            return;
        }
    }

    actions.push_back(action);
    cursor = actions.size();
    lastAddTime = now;
    updateFlags();
}

bool UndoHistory::undo()
{
    if (cursor == 0)
        return false;

    // Held here so that the action outlives its own undo whatever it releases.
    const auto action = actions[cursor - 1];

    if (!action->undo())
        return false;

    --cursor;

    if (cursor == 0)
        modified.set(false);
    else if (!modified.isSet())
        modified.set(true);

    updateFlags();
    return true;
}

bool UndoHistory::redo()
{
    if (cursor == actions.size())
        return false;

    const auto action = actions[cursor];

    if (!action->perform())
        return false;

    ++cursor;

    if (!modified.isSet())
        modified.set(true);

    updateFlags();
    return true;
}

void UndoHistory::clear()
{
    actions.clear();
    cursor = 0;
    updateFlags();
}

void UndoHistory::pushSnapshot()
{
    snapshotActions = actions;
    snapshotCursor = cursor;
}

void UndoHistory::popSnapshot()
{
    actions = std::move(snapshotActions);
    snapshotActions.clear();
    cursor = std::min(snapshotCursor, actions.size());
    updateFlags();
}

// The new action is already in effect: a meld test that cannot resolve its target
// (an accessor whose object is gone) must not keep the action out of the history.
bool UndoHistory::canMeld(const MeldableAction& newest, const MeldableAction& later) noexcept
{
    try
    {
        return newest.canMeldWith(&later);
    }
    catch (...)
    {
        return false;
    }
}

void UndoHistory::updateFlags() noexcept
{
    undoable = cursor > 0;
    redoable = cursor < actions.size();
}
