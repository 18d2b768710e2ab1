#pragma once

#include "foundation/queues/SpinFlag.h"
#include "values/attributes/PersistableAttribute.h"

#include <functional>
#include <map>
#include <vector>

/**
    A configurable list of pins: the script operator's "inlets" and "outlets", the
    MIDI-pool writer's "tracks". Each pin has a type, an active flag (meaningful
    for type 0 only) and a name.

    The list stays within [minimum, maximum] pins whatever a document holds, and
    holds only the known pin types (0 data, 1 MIDI, 2 memory).

    Changed on the message thread, by actions and loading; readers on other
    threads take the lock around their reads. The lock is held only for copying,
    never across a notification.
*/
class PinsConfig : public PersistableAttribute
{
public:
    struct Pin
    {
        int type = 0;
        bool active = false;
        juce::String name;

        bool operator==(const Pin& other) const
        {
            return type == other.type && active == other.active && name == other.name;
        }
    };

    /** Names a pin added at an index; returns the name. */
    using DefaultNameFunction = std::function<juce::String(int index)>;

    /** The highest pin type a list may hold. */
    static constexpr int maximumPinType = 2;

    /** The defaults (limited to the maximum) become the current list. */
    PinsConfig(int minimumPins, int maximumPins, std::vector<Pin> defaults = {});

    int getMinimumPins() const noexcept { return minimumPins; }
    int getMaximumPins() const noexcept { return maximumPins; }

    /** Any thread; each takes the lock. An index out of range gives an empty name, type 0, inactive. */
    int getNumPins() const;
    juce::String getPinName(int index) const;
    int getPinType(int index) const;
    bool isPinActive(int index) const;

    /** A copy of the current list, taken under the lock. */
    std::vector<Pin> getPins() const;

    /** Message thread. */
    void setDefaultNameFunction(DefaultNameFunction function) { defaultName = std::move(function); }

    /** "pins" then, for each pin, its type digit, "/", "0" or "1" for active, its name and "/". */
    juce::String toSignature() const;

    /** The lock around the list, for readers that copy several fields at once. */
    const SpinFlag& getLock() const noexcept { return lock; }

    /**
        Edits made by the pin actions; each takes the lock, then notifies. An index
        out of range changes nothing and returns false.
    */
    bool setPinName(int index, const juce::String& name);
    bool setPinType(int index, int type, bool active);

    /** Drops pins from the end, or appends data pins named by the default-name function; then notifies. */
    void resize(int count);

    /** Writes the pins of the map back at their indexes (those in range), then notifies. */
    void restorePins(const std::map<int, Pin>& saved);

    /** The count clamped into [minimum, maximum]. */
    int constrainCount(int count) const noexcept;

    /**
        Reads every "Pin" child. Refuses (false, list unchanged) a pin whose type is
        not a known pin type. Pins beyond the maximum are ignored; a list shorter
        than the minimum is padded as resize() would. Notifies.
    */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    Pin makeDefaultPin(int index) const;

    const int minimumPins;
    const int maximumPins;
    const std::vector<Pin> defaults;
    std::vector<Pin> pins;
    DefaultNameFunction defaultName;
    SpinFlag lock;
};
