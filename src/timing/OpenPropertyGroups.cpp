/*
 * Keeps the open groups as a list without duplicates that starts from the defaults and can be
 * written to and read from XML.
 */
#include "timing/OpenPropertyGroups.h"

#include "foundation/XmlHelpers.h"

void OpenPropertyGroups::addDefaultOpenGroup(const juce::String& group)
{
    defaults.addIfNotAlreadyThere(group);
    // Discards earlier changes, so defaults belong before any setOpen or loadFromXml.
    open = defaults;
}

void OpenPropertyGroups::setOpen(const juce::String& group, bool shouldBeOpen)
{
    if (shouldBeOpen)
        open.addIfNotAlreadyThere(group);
    else
        open.removeString(group);
}

void OpenPropertyGroups::saveToXml(juce::XmlElement& element) const
{
    for (auto& group : open)
        xml::addChildText(element, "El", group);
}

void OpenPropertyGroups::loadFromXml(const juce::XmlElement& element)
{
    // An element without "El" children leaves every group closed.
    open.clear();

    for (auto* child : element.getChildWithTagNameIterator("El"))
        open.addIfNotAlreadyThere(xml::getText(*child));
}
