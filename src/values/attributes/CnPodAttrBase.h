#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <atomic>

/**
    An int or double value held inside [minimum, maximum], with a default.

    Setting and loading constrain the value first: below the minimum gives the
    minimum, otherwise the smaller of the value and the maximum. A double NaN
    gives the minimum, so that no document can put a NaN into a ranged value. The
    value starts at the default, which is not constrained.

    The audio thread may read the value at any time without a lock (one aligned
    write followed by a full fence per change); setters run on the message thread.
*/
template <typename T>
class CnPodAttrBase : public PersistableAttribute
{
public:
    using ValueType = T;

    CnPodAttrBase(T defaultValue, T minimum, T maximum) noexcept
        : value(defaultValue), defaultValue(defaultValue), minimum(minimum), maximum(maximum)
    {
    }

    /** Any thread. */
    T getValue() const noexcept { return value.load(std::memory_order_seq_cst); }
    T getDefault() const noexcept { return defaultValue; }
    T getMinimum() const noexcept { return minimum; }
    T getMaximum() const noexcept { return maximum; }

    /** The value as the setter would store it. */
    T constrain(T candidate) const noexcept;

    /** Constrains, then stores and notifies only when the result differs. */
    void setValue(T newValue, Notification notification = Notification::send);

    /** No text gives the default, unreadable text 0; both constrained. Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    std::atomic<T> value;
    const T defaultValue;
    const T minimum;
    const T maximum;
};

extern template class CnPodAttrBase<int>;
extern template class CnPodAttrBase<double>;

/** A signed 32-bit setting with a range. */
class CnAttrInt : public CnPodAttrBase<int>
{
public:
    using CnPodAttrBase::CnPodAttrBase;
};

/** A double setting with a range. */
class CnAttrDouble : public CnPodAttrBase<double>
{
public:
    using CnPodAttrBase::CnPodAttrBase;
};
