/*
 * Holds a scale and a position and notifies once per change or load, when both values are in
 * place.
 */
#include "values/attributes/ViewTransform.h"

#include "foundation/files/XmlHelpers.h"

#include <cmath>

namespace ui
{

ViewTransform::ViewTransform(double ds, double dp) noexcept
    : defaultScale(ds), defaultPosition(dp), scale(ds), position(dp)
{
}

void ViewTransform::set(double newScale, double newPosition)
{
    if (newScale == scale && newPosition == position)
        return;

    scale = newScale;
    position = newPosition;
    notifyChanged();
}

bool ViewTransform::loadFromXml(const juce::XmlElement& element)
{
    auto loadedScale = xml::getChildDouble(element, "Scale", 0.0);
    // NaN needs its own test because it compares false with the minimum and would otherwise be
    // kept. A missing scale, read as 0.0, becomes 0.001.
    scale = std::isnan(loadedScale) || loadedScale < minimumLoadedScale ? minimumLoadedScale : loadedScale;
    position = xml::getChildDouble(element, "Position", 0.0);
    notifyChanged();
    return true;
}

void ViewTransform::saveToXml(juce::XmlElement& element) const
{
    xml::addChildText(element, "Scale", scale);
    xml::addChildText(element, "Position", position);
}

} // namespace ui
