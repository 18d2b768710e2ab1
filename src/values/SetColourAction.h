/*
 * Declares an undoable colour change that holds both colours and a shared accessor to the
 * property. The old colour comes from the caller, who must read it before the property changes, as
 * undo writes back exactly that value.
 */
#pragma once

#include "foundation/AbstractAction.h"
#include "foundation/Accessor.h"
#include "values/ColourProperty.h"

#include <memory>

class SetColourAction : public AbstractAction
{
public:
    SetColourAction(juce::Colour oldColour, juce::Colour newColour,
                    std::shared_ptr<const Accessor<ColourProperty>> accessor);

    bool perform() override;
    bool undo() override;

private:
    juce::Colour oldColour;
    juce::Colour newColour;
    std::shared_ptr<const Accessor<ColourProperty>> accessor;
};

std::shared_ptr<SetColourAction>
makeSetColourAction(juce::Colour oldColour, juce::Colour newColour,
                    std::shared_ptr<const Accessor<ColourProperty>> accessor);
