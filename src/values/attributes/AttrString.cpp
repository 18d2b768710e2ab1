/*
 * Stores a text and notifies after the assignment, so notifiers already read the new value.
 */
#include "values/attributes/AttrString.h"

#include "values/attributes/AttributeText.h"

AttrString::AttrString(const juce::String& d) : value(d), defaultValue(d) {}

void AttrString::setValue(const juce::String& newValue, Notification notification)
{
    if (newValue == value)
        return;

    value = newValue;

    if (notification == Notification::send)
        notifyChanged();
}

bool AttrString::loadFromXml(const juce::XmlElement& element)
{
    // Going through setValue means that loading an identical text notifies nobody.
    setValue(attributetext::read(element).value_or(juce::String()));
    return true;
}

void AttrString::saveToXml(juce::XmlElement& element) const
{
    element.addTextElement(value);
}
