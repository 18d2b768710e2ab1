#pragma once

#include "values/attributes/PersistableAttribute.h"

#include <atomic>

/**
    A plain value of type bool, int or double with a default.

    The audio thread may read the value at any time without a lock: every store is
    one aligned write followed by a full memory fence. Setters run on the message
    thread (or whichever single thread owns the model object).

    Saved as the value's text ("true"/"false", a decimal integer, a double with six
    significant digits); read back with "1" and "0" accepted for booleans.
*/
template <typename T>
class PodAttrBase : public PersistableAttribute
{
public:
    using ValueType = T;

    /** The value starts equal to the default. */
    explicit PodAttrBase(T defaultValue) noexcept : value(defaultValue), defaultValue(defaultValue) {}

    /** Any thread. */
    T getValue() const noexcept { return value.load(std::memory_order_seq_cst); }
    T getDefault() const noexcept { return defaultValue; }

    /** Stores and notifies only when the value differs (a NaN never equals anything). */
    void setValue(T newValue, Notification notification = Notification::send);

    /** No text gives the default; unreadable text gives the default (bool) or 0 (numbers). Always true. */
    bool loadFromXml(const juce::XmlElement& element) override;
    void saveToXml(juce::XmlElement& element) const override;

private:
    std::atomic<T> value;
    const T defaultValue;
};

extern template class PodAttrBase<bool>;
extern template class PodAttrBase<int>;
extern template class PodAttrBase<double>;

/** A boolean setting. */
class AttrBool : public PodAttrBase<bool>
{
public:
    using PodAttrBase::PodAttrBase;
};

/** A signed 32-bit setting without a range. */
class AttrInt : public PodAttrBase<int>
{
public:
    using PodAttrBase::PodAttrBase;
};

/** A double setting without a range. */
class AttrDouble : public PodAttrBase<double>
{
public:
    using PodAttrBase::PodAttrBase;
};
