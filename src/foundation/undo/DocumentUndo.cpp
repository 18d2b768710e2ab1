/*
 * Keeps performing and recording apart: performAction() runs the action through performLocked()
 * and calls addToHistory() once that lock is released. Undo and redo instead hold the lock across
 * the whole history call, so the history's cursor and the modified flag change under it there.
 */
#include "foundation/undo/DocumentUndo.h"

#include "foundation/undo/AbstractAction.h"

#include <utility>

DocumentUndo::DocumentUndo(UndoHistory& historyToUse, std::recursive_mutex& mutexToUse,
                           UndoHistory::ModifiedFlag& modifiedFlag) noexcept
    : history(historyToUse), documentMutex(mutexToUse), modified(modifiedFlag)
{
}

bool DocumentUndo::performAction(std::shared_ptr<AbstractAction> action, bool allowMeld)
{
    if (!performLocked(*action))
        return false;

    addToHistory(std::move(action), allowMeld);
    return true;
}

bool DocumentUndo::performWithoutHistory(const std::shared_ptr<AbstractAction>& action)
{
    if (!performLocked(*action))
        return false;

    modified.set(true);
    return true;
}

void DocumentUndo::addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld)
{
    modified.set(true);
    history.add(action, allowMeld);
}

void DocumentUndo::clearHistory()
{
    history.clear();
}

bool DocumentUndo::performLocked(AbstractAction& action)
{
    // The mutex is recursive, so an action, or a caller already holding it on this thread, can
    // lock it again without deadlock.
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    return action.perform();
}

void DocumentUndo::undo()
{
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    history.undo();
}

void DocumentUndo::redo()
{
    const std::lock_guard<std::recursive_mutex> lock(documentMutex);
    history.redo();
}
