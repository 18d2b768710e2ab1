#pragma once

#include <memory>

class AbstractAction;

/**
    Where edits are performed and recorded: the document undo (DocumentUndo),
    which the processor core forwards to, performs the action under the document
    mutex and, when that succeeded, adds it to the undo history (melding when
    allowed); a gesture that changed the model live is only recorded. Message
    thread.
*/
class ActionHandler
{
public:
    virtual ~ActionHandler() = default;
    /** False when perform() returned false; nothing is recorded then. Exceptions from perform() pass on. */
    virtual bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) = 0;

    /**
        Records an action whose effect is already in place (the end of a live
        gesture such as a slider drag) without performing it, and marks the
        document modified. Undo then takes the model back to the action's old
        state. Never pass null.
    */
    virtual void addToHistory(std::shared_ptr<AbstractAction> action, bool allowMeld) = 0;
};
