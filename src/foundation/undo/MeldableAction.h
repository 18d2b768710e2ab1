#pragma once

#include "foundation/undo/AbstractAction.h"

/**
    An action that can absorb a later action of the same kind, so that a drag, a
    typed text or a turned knob becomes one undo step.

    After meldWith(later), undoing this action restores the state from before it,
    and performing it again goes straight to the state after the later action; the
    caller then drops the later action.
*/
class MeldableAction : public AbstractAction
{
public:
    MeldableAction* asMeldable() override { return this; }
    const MeldableAction* asMeldable() const override { return this; }

    /** Whether the later action can be absorbed; null never melds. */
    virtual bool canMeldWith(const MeldableAction* later) const = 0;

    /** Absorbs the later action; only called after canMeldWith() returned true for it. */
    virtual void meldWith(const MeldableAction* later) = 0;
};
