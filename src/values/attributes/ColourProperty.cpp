/*
 * Keeps a colour and converts it to and from four channel children; setting skips an equal colour,
 * while loading stores and notifies even when nothing changed.
 */
#include "values/attributes/ColourProperty.h"

#include "foundation/files/XmlHelpers.h"

namespace
{

juce::uint8 channel(const juce::XmlElement& element, juce::StringRef tag)
{
    // Out-of-range numbers wrap and are not clamped: 300 gives 44, 256 gives 0 and -1 gives 255.
    return static_cast<juce::uint8>(xml::getChildInt(element, tag, 0) & 0xff);
}

} // namespace

void ColourProperty::setColour(juce::Colour newColour)
{
    if (newColour == colour)
        return;

    colour = newColour;
    notifyChanged();
}

bool ColourProperty::loadFromXml(const juce::XmlElement& element)
{
    colour = juce::Colour(channel(element, "R"), channel(element, "G"), channel(element, "B"),
                          channel(element, "A"));
    notifyChanged();
    return true;
}

void ColourProperty::saveToXml(juce::XmlElement& element) const
{
    xml::addChildText(element, "R", static_cast<int>(colour.getRed()));
    xml::addChildText(element, "G", static_cast<int>(colour.getGreen()));
    xml::addChildText(element, "B", static_cast<int>(colour.getBlue()));
    xml::addChildText(element, "A", static_cast<int>(colour.getAlpha()));
}
