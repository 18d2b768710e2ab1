/*
 * Connects a sheet with its remembered state: addGroup() reads a group's open state by name, and
 * the listener calls write the user's changes back, so groups of the same name share one entry.
 */
#include "widgets/properties/Properties.h"

#include "values/attributes/PropertiesSettings.h"

Properties::Properties(PropertiesDisplay& shownIn, EditorBase& editorWindow)
    : display(shownIn), editor(editorWindow)
{
    display.addListener(this);
}

Properties::~Properties()
{
    display.removeListener(this);
}

PropertiesDisplay::Group* Properties::addGroup(const juce::String& name)
{
    return display.addGroup(name, getUiState().isGroupOpen(name));
}

int Properties::getSavedScrollPosition()
{
    return getUiState().getScrollPosition();
}

void Properties::groupOpenChanged(PropertiesDisplay::Group& group, bool open)
{
    if (open)
        getUiState().openGroup(group.getName());
    else
        getUiState().closeGroup(group.getName());
}

void Properties::scrollPositionChanged(PropertiesDisplay&, double y)
{
    // The fraction is cut off: 12.7 is kept as 12.
    getUiState().setScrollPosition(static_cast<int>(y));
}
