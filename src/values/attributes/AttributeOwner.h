#pragma once

#include <juce_core/juce_core.h>

class PersistableAttribute;

/**
    What accessors need of an operator: its persistable attributes by the names
    they are registered under. The operator base implements it. Message thread.
*/
class AttributeOwner
{
public:
    virtual ~AttributeOwner() = default;

    /** The attribute registered under exactly that name, or null. */
    virtual PersistableAttribute* findPersistable(const juce::String& name) const = 0;
};
