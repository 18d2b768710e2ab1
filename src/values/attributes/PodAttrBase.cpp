/*
 * Holds a plain value that other threads can read without a lock, and sends loaded values through
 * the same setter, so an unchanged value is not announced.
 */
#include "values/attributes/PodAttrBase.h"

#include "foundation/files/XmlHelpers.h"
#include "values/attributes/AttributeText.h"

namespace
{

template <typename T>
T fromText(const juce::String& text, T fallback);

template <>
bool fromText(const juce::String& text, bool fallback)
{
    return attributetext::toBool(text, fallback);
}

template <>
int fromText(const juce::String& text, int)
{
    return attributetext::toInt(text);
}

template <>
double fromText(const juce::String& text, double)
{
    return attributetext::toDouble(text);
}

} // namespace

template <typename T>
void PodAttrBase<T>::setValue(T newValue, Notification notification)
{
    // A relaxed read is enough because the one thread that sets the value sees its own last store.
    if (newValue == value.load(std::memory_order_relaxed))
        return;

    // A sequentially consistent store is the full fence after the write.
    value.store(newValue, std::memory_order_seq_cst);

    if (notification == Notification::send)
        notifyChanged();
}

template <typename T>
bool PodAttrBase<T>::loadFromXml(const juce::XmlElement& element)
{
    const auto text = attributetext::read(element);
    // With an int default of 5, an element without a child gives 5, but the text "abc" gives 0.
    setValue(text ? fromText<T>(*text, defaultValue) : defaultValue);
    return true;
}

template <typename T>
void PodAttrBase<T>::saveToXml(juce::XmlElement& element) const
{
    xml::setText(element, getValue());
}

// The member bodies are defined only here, so another value type needs its own line here and its
// own fromText specialization.
template class PodAttrBase<bool>;
template class PodAttrBase<int>;
template class PodAttrBase<double>;
