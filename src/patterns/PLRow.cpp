/*
 * Sets up a scene row and changes its name and colour, storing each new value before broadcasting
 * so that listeners read the updated row.
 */
#include "patterns/PLRow.h"

#include "foundation/settings/ColourPalette.h"

namespace pattern
{

PLRow::PLRow(int rowId) : id(rowId), colour(colourPalette::get(0))
{
    propertySettings.addDefaultOpenGroup("General");
}

void PLRow::setName(const juce::String& newName)
{
    if (name == newName)
        return;

    name = newName;
    broadcast();
}

void PLRow::setColour(juce::Colour newColour)
{
    if (colour == newColour)
        return;

    colour = newColour;
    broadcast();
}

} // namespace pattern
