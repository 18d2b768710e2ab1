/*
 * Declares a colour edit that stores both colours by value and shares ownership of the accessor.
 * It overrides only perform and undo, and its old colour is whatever the caller passes in, not one
 * read from the property.
 */
#pragma once

#include "foundation/undo/AbstractAction.h"
#include "foundation/undo/Accessor.h"
#include "values/attributes/ColourProperty.h"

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
