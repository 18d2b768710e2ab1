/*
 * Holds a choice index in an atomic and funnels both edits and loading through setValue, so they
 * share the same clamping and change check.
 */
#include "values/attributes/AttrEnum.h"

#include "foundation/files/XmlHelpers.h"
#include "values/attributes/AttributeText.h"

#include <algorithm>

AttrEnum::AttrEnum(int choices, int defaultIndex) noexcept
    : numChoices(std::max(1, choices)), value(defaultIndex), defaultValue(defaultIndex)
{
}

int AttrEnum::constrain(int index) const noexcept
{
    return index < 0 ? 0 : std::min(index, numChoices - 1);
}

void AttrEnum::setValue(int index, Notification notification)
{
    // Compared after clamping: with 4 choices, index 9 becomes 3, and nothing is sent if 3 is
    // already held.
    const auto constrained = constrain(index);

    if (constrained == value.load(std::memory_order_relaxed))
        return;

    // A sequentially consistent store is the full fence after the write.
    value.store(constrained, std::memory_order_seq_cst);

    if (notification == Notification::send)
        notifyChanged();
}

bool AttrEnum::loadFromXml(const juce::XmlElement& element)
{
    const auto text = attributetext::read(element);
    // Absent text falls back to the default, which is clamped here too.
    setValue(text ? attributetext::toInt(*text) : defaultValue);
    return true;
}

void AttrEnum::saveToXml(juce::XmlElement& element) const
{
    xml::setText(element, getValue());
}
