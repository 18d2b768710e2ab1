#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <atomic>

/**
    The index of one of a fixed number of choices, held inside 0 .. choices - 1.
    Sliders and controller mappings drive it through its numeric range (minimum 0,
    maximum choices - 1, interval 1).

    The audio thread may read the index without a lock; setters run on the message
    thread. Saved as the decimal index; loading clamps like the setter.
*/
class AttrEnum : public PersistableAttribute
{
public:
    using ValueType = int;

    /** The index starts at the default. Fewer than one choice counts as one. */
    AttrEnum(int numChoices, int defaultIndex) noexcept;

    /** Any thread. */
    int getValue() const noexcept { return value.load(std::memory_order_seq_cst); }
    int getDefault() const noexcept { return defaultValue; }
    int getNumChoices() const noexcept { return numChoices; }

    int getMinimum() const noexcept { return 0; }
    int getMaximum() const noexcept { return numChoices - 1; }
    int getInterval() const noexcept { return 1; }

    /** The index as the setter would store it: negative gives 0, beyond the last choice the last. */
    int constrain(int index) const noexcept;

    /** Constrains, then stores and (with Notification::send) notifies only when the index differs. */
    void setValue(int index, Notification notification = Notification::send);

    /** Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    const int numChoices;
    std::atomic<int> value;
    const int defaultValue;
};
