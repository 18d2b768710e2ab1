/*
 * Writes the new colour on perform and the old one on undo, through an accessor that is resolved
 * each time. Neither colour is compared with the current one, so the set call is made even when
 * they are equal.
 */
#include "values/actions/SetColourAction.h"

SetColourAction::SetColourAction(juce::Colour o, juce::Colour n,
                                 std::shared_ptr<const Accessor<ColourProperty>> a)
    : oldColour(o), newColour(n), accessor(std::move(a))
{
}

bool SetColourAction::perform()
{
    accessor->get()->setColour(newColour);
    return true;
}

bool SetColourAction::undo()
{
    accessor->get()->setColour(oldColour);
    return true;
}

std::shared_ptr<SetColourAction> makeSetColourAction(juce::Colour oldColour, juce::Colour newColour,
                                                     std::shared_ptr<const Accessor<ColourProperty>> accessor)
{
    return std::make_shared<SetColourAction>(oldColour, newColour, std::move(accessor));
}
