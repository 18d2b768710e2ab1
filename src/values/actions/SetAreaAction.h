/*
 * Declares the undoable change of an area's bounds and the function that creates it. A later
 * action is offered to canMeldWith first, and only if that returns true may meldWith take over its
 * end position.
 */
#pragma once

#include "foundation/undo/Accessor.h"
#include "foundation/undo/MeldableAction.h"
#include "values/attributes/AreaAttribute.h"

#include <memory>

/** Moves or resizes a box; successive moves of one box meld into one step. */
class SetAreaAction : public MeldableAction
{
public:
    SetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor, juce::Rectangle<int> oldBounds,
                  juce::Rectangle<int> newBounds);

    bool perform() override;
    bool undo() override;
    bool canMeldWith(const MeldableAction* later) const override;
    void meldWith(const MeldableAction* later) override;

private:
    /* Shared, so the accessor lives as long as an action that may still be undone or redone. */
    std::shared_ptr<const Accessor<AreaAttribute>> accessor;
    /* The bounds before the first of any melded moves; melding changes only newBounds. */
    juce::Rectangle<int> oldBounds;
    juce::Rectangle<int> newBounds;
};

std::shared_ptr<SetAreaAction> makeSetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor,
                                                 juce::Rectangle<int> oldBounds,
                                                 juce::Rectangle<int> newBounds);
