#pragma once

#include "foundation/undo/ActionHandler.h"
#include "foundation/undo/UndoHistory.h"

#include <memory>
#include <mutex>

/**
    The document's undo: performs actions, records them in the history (melding
    when allowed), and undoes and redoes them. An action's perform, and each undo
    and redo step, run under the document mutex; recording an action, marking the
    document modified after an edit, clearing the history and asking canUndo() or
    canRedo() happen outside it. Every edit of the document and the editor's undo
    buttons reach this one object, so the two sides cannot drift apart in how
    they lock and flag.

    An action whose perform() returns false is not recorded and leaves the
    modified flag alone; an exception from it passes on with the lock released
    and nothing recorded. A failed or throwing undo or redo leaves everything as
    it was (see UndoHistory).

    Borrows the history, the mutex and the flag, which must outlive it.
    Message thread only.
*/
class DocumentUndo final : public ActionHandler
{
public:
    DocumentUndo(UndoHistory& history, std::recursive_mutex& documentMutex,
                 UndoHistory::ModifiedFlag& modifiedFlag) noexcept;

    DocumentUndo(const DocumentUndo&) = delete;
    DocumentUndo& operator=(const DocumentUndo&) = delete;

    /** Performs under the mutex, then marks the document modified and records the action. */
    bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) override;

    /** Marks the document modified, then records the action, which is already in effect. */
    void addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld) override;

    /** Performs under the mutex and marks the document modified without recording the action;
        false when perform() was.
    */
    bool performWithoutHistory(const std::shared_ptr<AbstractAction>& action);

    /** Drops every recorded step (a new document starts with none); the modified flag stays. */
    void clearHistory();

    bool canUndo() const noexcept { return history.canUndo(); }
    bool canRedo() const noexcept { return history.canRedo(); }

    /** Undoes the newest step under the mutex; nothing to undo, or a step that fails, changes nothing. */
    void undo();

    /** Performs the oldest undone step again under the mutex, in the same way. */
    void redo();

private:
    bool performLocked(AbstractAction& action);

    UndoHistory& history;
    std::recursive_mutex& documentMutex;
    UndoHistory::ModifiedFlag& modified;
};
