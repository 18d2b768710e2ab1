#pragma once

#include <juce_core/juce_core.h>

class PersistableAttribute;

/**
    Saves an attribute in place of its own saveToXml(), registered with it by
    the owner: when saving, the owner asks isActive() and lets the writer fill
    the attribute's element, or writes nothing at all when it is not active.
    Message thread.
*/
class AttributeWriter
{
public:
    virtual ~AttributeWriter() = default;

    virtual bool isActive(const PersistableAttribute& attribute) const = 0;
    virtual void write(const PersistableAttribute& attribute, juce::XmlElement& element) const = 0;
};
