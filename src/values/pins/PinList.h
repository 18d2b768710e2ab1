#pragma once

#include <juce_core/juce_core.h>

/**
    What optional pin categories need of an operator's inlet or outlet list: the
    operator framework's pin list implements it. Message thread.
*/
class PinList
{
public:
    virtual ~PinList() = default;

    virtual bool contains(int key) const = 0;

    /** Erases the first pin with the key; nothing when there is none. */
    virtual void removePin(int key) = 0;

    /** Inserts under the list's own order. Does not announce. */
    virtual void addPin(int key, const juce::String& name, int type, bool trigger) = 0;

    /** Tells the list's listeners that its pins changed. */
    virtual void announceChange() = 0;
};
