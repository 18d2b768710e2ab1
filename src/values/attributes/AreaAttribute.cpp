/*
 * Keeps a rectangle and carries it to and from four integer child elements, telling the notifiers
 * after the new value is in place.
 */
#include "values/attributes/AreaAttribute.h"

#include "foundation/files/XmlHelpers.h"

void AreaAttribute::setBounds(juce::Rectangle<int> newBounds)
{
    if (newBounds == bounds)
        return;

    bounds = newBounds;
    notifyChanged();
}

bool AreaAttribute::loadFromXml(const juce::XmlElement& element)
{
    bounds = {xml::getChildInt(element, "X", 0), xml::getChildInt(element, "Y", 0),
              xml::getChildInt(element, "Width", 0), xml::getChildInt(element, "Height", 0)};
    // Sent even if the loaded rectangle equals the old one, unlike in setBounds.
    notifyChanged();
    return true;
}

void AreaAttribute::saveToXml(juce::XmlElement& element) const
{
    xml::addChildText(element, "X", bounds.getX());
    xml::addChildText(element, "Y", bounds.getY());
    xml::addChildText(element, "Width", bounds.getWidth());
    xml::addChildText(element, "Height", bounds.getHeight());
}
