/*
 * Keeps a number in its range by sending each set or loaded value through constrain() before it is
 * compared, stored and announced.
 */
#include "values/attributes/CnPodAttrBase.h"

#include "foundation/files/XmlHelpers.h"
#include "values/attributes/AttributeText.h"

#include <algorithm>
#include <cmath>

namespace
{

template <typename T>
bool isNan(T) noexcept
{
    return false;
}

template <>
bool isNan(double v) noexcept
{
    return std::isnan(v);
}

// The unnamed second parameter only selects the overload, through the T{} passed by loadFromXml().
int fromText(const juce::String& text, int)
{
    return attributetext::toInt(text);
}

double fromText(const juce::String& text, double)
{
    return attributetext::toDouble(text);
}

} // namespace

template <typename T>
T CnPodAttrBase<T>::constrain(T candidate) const noexcept
{
    // A NaN compares false with everything, so without its own test it would pass this check and
    // std::min would return it.
    if (isNan(candidate) || candidate < minimum)
        return minimum;

    return std::min(candidate, maximum);
}

template <typename T>
void CnPodAttrBase<T>::setValue(T newValue, Notification notification)
{
    const auto constrained = constrain(newValue);

    // With a maximum of 10 already stored, setting 15 constrains to 10 and returns here without a
    // notification.
    if (constrained == value.load(std::memory_order_relaxed))
        return;

    // A sequentially consistent store is the full fence after the write.
    value.store(constrained, std::memory_order_seq_cst);

    if (notification == Notification::send)
        notifyChanged();
}

template <typename T>
bool CnPodAttrBase<T>::loadFromXml(const juce::XmlElement& element)
{
    const auto text = attributetext::read(element);
    setValue(text ? fromText(*text, T{}) : defaultValue);
    return true;
}

template <typename T>
void CnPodAttrBase<T>::saveToXml(juce::XmlElement& element) const
{
    xml::setText(element, getValue());
}

template class CnPodAttrBase<int>;
template class CnPodAttrBase<double>;
