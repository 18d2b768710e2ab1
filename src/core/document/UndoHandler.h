#pragma once

/**
    Undo and redo of the document as the editor's buttons and keys reach
    them: the core's document part forwards to the core's document undo, which
    answers from the undo history and takes each step under the document lock.
    Message thread.
*/
class UndoHandler
{
public:
    virtual ~UndoHandler() = default;

    virtual bool canUndo() const = 0;
    virtual bool canRedo() const = 0;
    virtual void undo() = 0;
    virtual void redo() = 0;
};
