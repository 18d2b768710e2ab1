/*
 * Keeps the open group names in one set and the defaults in another; loading and saving touch only
 * the open set.
 */
#include "values/attributes/PropertiesSettings.h"

#include "foundation/files/XmlHelpers.h"

void PropertiesSettings::addDefaultOpenGroup(const juce::String& group)
{
    defaultOpenGroups.insert(group);
    openGroups = defaultOpenGroups;
}

bool PropertiesSettings::loadFromXml(const juce::XmlElement& element)
{
    // Emptied first, so a default group that the element does not list ends up closed.
    openGroups.clear();

    for (auto* child : element.getChildWithTagNameIterator("El"))
        openGroups.insert(xml::getText(*child));

    return true;
}

void PropertiesSettings::saveToXml(juce::XmlElement& element) const
{
    for (auto& group : openGroups)
        xml::addChildText(element, "El", group);
}
