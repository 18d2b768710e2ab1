#pragma once

#include "values/attributes/Attribute.h"

#include <juce_core/juce_core.h>

/**
    An attribute that writes its value into an XML element and reads it back.

    The owner creates one element per attribute (its tag derived from the name the
    attribute is registered under), calls saveToXml() on it and appends it to its
    own element. On loading it finds the element by tag and calls loadFromXml(); a
    missing element leaves the attribute as it is. Numbers are written and read
    under the "C" numeric convention. Message thread.
*/
class PersistableAttribute : public Attribute
{
public:
    /**
        Reads the value from the attribute's element and notifies when it changed.
        False refuses the element: the attribute is then left as it was, and the
        owner's load fails. Never throws for bad text.
    */
    virtual bool loadFromXml(const juce::XmlElement& element) = 0;

    /** Appends the value to the attribute's element. */
    virtual void saveToXml(juce::XmlElement& element) const = 0;
};
