/*
 * Converts a scale between its in-memory form and XML. Writing emits one numbered child per set
 * bit; reading starts from the root alone and adds the degrees it finds, in whatever order they
 * come.
 */
#include "timing/scales/Scale.h"

#include "foundation/files/XmlHelpers.h"

namespace scale
{

Scale::Scale(const juce::String& n, Mask m) : name(n), mask(m) {}

void Scale::setMask(Mask newMask) noexcept
{
    mask = newMask;
    mask.set(0);
}

std::unique_ptr<juce::XmlElement> Scale::toXml(const Scale& scale)
{
    auto element = std::make_unique<juce::XmlElement>("Scale");
    xml::addChildText(*element, "Name", scale.name);
    xml::addChildText(*element, "Version", "1");
    xml::addChildText(*element, "AppVersion", "0.10.5");

    for (int degree = 0; degree < 12; ++degree)
        if (scale.mask.test(static_cast<size_t>(degree)))
            xml::addChildText(*element, "Degree", degree);

    return element;
}

std::unique_ptr<Scale> Scale::fromXml(const juce::XmlElement* element)
{
    if (element == nullptr)
        return nullptr;

    const auto name = xml::getChildText(*element, "Name", {});
    auto mask = rootOnlyMask;

    for (auto* child = element->getFirstChildElement(); child != nullptr; child = child->getNextElement())
    {
        if (!child->getTagName().equalsIgnoreCase("Degree"))
            continue;

        // The cast turns a negative number into a huge unsigned one, so the single comparison
        // drops it together with everything above 11; bitset::set would throw for such a position.
        const auto degree = static_cast<unsigned int>(xml::getText(*child, 0));
        if (degree <= 11)
            mask.set(degree);
    }

    return std::make_unique<Scale>(name, mask);
}

} // namespace scale
