#include "patch/settings/CanvasSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/text/ScopedCLocale.h"

#include <cmath>
#include <cstdlib>

namespace
{
// NaN passes jlimit unchanged, and a zoom of NaN would poison every coordinate the canvas maps.
double sanitiseZoom(double value)
{
    return std::isnan(value) ? 1.0 : juce::jlimit(CanvasSettings::minZoom, CanvasSettings::maxZoom, value);
}

// Text that is not wholly a number ("nan", "abc", "2x", which juce would read as 0 and clamp to the
// smallest zoom) loads as the default zoom, as a missing key does.
double readZoom(const juce::XmlElement& element)
{
    const auto text = xml::getChildText(element, "Zoom", {}).trim().toStdString();
    char* end = nullptr;
    // Written with a point whatever the user's locale: read it the same way.
    text::ScopedCLocale numbers;
    const double value = std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size())
        return 1.0;
    return sanitiseZoom(value);
}

// Only 0 (locked) and 1 (editing) mean anything; any other number reads as editing.
int sanitiseEditMode(int value)
{
    return value == 0 ? 0 : 1;
}
} // namespace

void CanvasSettings::setZoom(double value)
{
    store(zoom, sanitiseZoom(value));
}

void CanvasSettings::setSnapToGrid(bool value)
{
    store(snapToGrid, value);
}

void CanvasSettings::setEditMode(int value)
{
    store(editMode, sanitiseEditMode(value));
}

void CanvasSettings::saveZoom(juce::XmlElement& element) const
{
    xml::addChildText(element, "Zoom", zoom);
}

void CanvasSettings::saveSnapToGrid(juce::XmlElement& element) const
{
    xml::addChildText(element, "SnapToGrid", snapToGrid);
}

void CanvasSettings::saveEditMode(juce::XmlElement& element) const
{
    xml::addChildText(element, "EditMode", editMode);
}

void CanvasSettings::loadCanvas(const juce::XmlElement& element)
{
    zoom = readZoom(element);
    editMode = sanitiseEditMode(xml::getChildInt(element, "EditMode", 1));
    snapToGrid = xml::getChildBool(element, "SnapToGrid", true);
}

void CanvasSettings::resetCanvas()
{
    zoom = 1.0;
    editMode = 1;
    snapToGrid = true;
}
