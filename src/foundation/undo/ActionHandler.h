#pragma once

#include <memory>

class AbstractAction;

/**
    Where edits are performed and recorded: the processor core implements it by
    performing the action under the document mutex and, when that succeeded,
    adding it to the undo history (melding when allowed). Message thread.
*/
class ActionHandler
{
public:
    virtual ~ActionHandler() = default;
    /** False when perform() returned false; nothing is recorded then. Exceptions from perform() pass on. */
    virtual bool performAction(std::shared_ptr<AbstractAction> action, bool allowMeld) = 0;
};
