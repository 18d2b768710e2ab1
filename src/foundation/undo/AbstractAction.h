#pragma once

class MeldableAction;

/**
    An undoable edit of the document.

    Made unperformed by a factory function and held by shared pointer. The
    document undo performs it once under the document mutex; when that succeeds
    the undo history keeps it and from then on alternates undo() and perform().
    Message thread only.

    Actions never point at model objects that undo and redo can destroy and
    re-create; they hold a long-lived container with a persistent id, or an
    Accessor that looks the target up on every call.
*/
class AbstractAction
{
public:
    virtual ~AbstractAction() = default;

    /** Does or redoes the change; false when it was not applied. */
    virtual bool perform() = 0;

    /** Reverts the change; false when it was not reverted. */
    virtual bool undo() = 0;

    /** Null unless the action can absorb later ones. */
    virtual MeldableAction* asMeldable() { return nullptr; }
    virtual const MeldableAction* asMeldable() const { return nullptr; }
};
