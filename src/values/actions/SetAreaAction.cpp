/*
 * Applies and reverts a change of an area's bounds, looking the attribute up through the accessor
 * each time. Both rectangles come from the caller, so the old one must be taken before the area
 * moves.
 */
#include "values/actions/SetAreaAction.h"

SetAreaAction::SetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> a, juce::Rectangle<int> o,
                             juce::Rectangle<int> n)
    : accessor(std::move(a)), oldBounds(o), newBounds(n)
{
}

bool SetAreaAction::perform()
{
    accessor->get()->setBounds(newBounds);
    return true;
}

bool SetAreaAction::undo()
{
    accessor->get()->setBounds(oldBounds);
    return true;
}

bool SetAreaAction::canMeldWith(const MeldableAction* later) const
{
    // Compares the attributes reached, not the accessors themselves, which may be separate
    // objects.
    auto* other = dynamic_cast<const SetAreaAction*>(later);
    return other != nullptr && accessor->get() == other->accessor->get();
}

void SetAreaAction::meldWith(const MeldableAction* later)
{
    // The first oldBounds is kept, so one undo reverts the whole drag.
    newBounds = static_cast<const SetAreaAction*>(later)->newBounds;
}

std::shared_ptr<SetAreaAction> makeSetAreaAction(std::shared_ptr<const Accessor<AreaAttribute>> accessor,
                                                 juce::Rectangle<int> oldBounds,
                                                 juce::Rectangle<int> newBounds)
{
    return std::make_shared<SetAreaAction>(std::move(accessor), oldBounds, newBounds);
}
