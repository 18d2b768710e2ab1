#include "patterns/PLRow.h"

#include "foundation/settings/ColourPalette.h"
#include "patterns/PLRowProperties.h"
#include "widgets/properties/EditorBase.h"

namespace pattern
{

PLRow::PLRow(int rowId) : id(rowId), colour(colourPalette::get(0))
{
    propertySettings.addDefaultOpenGroup("General");
}

PLRow::~PLRow()
{
    notifyDisposed();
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

juce::String PLRow::getPropertiesTitle()
{
    return "Scene";
}

Properties* PLRow::createProperties(PropertiesDisplay& display, EditorBase& editor)
{
    auto* playlist = editor.getPlaylist();
    return playlist != nullptr ? new PLRowProperties(display, editor, *this, *playlist) : nullptr;
}

} // namespace pattern
