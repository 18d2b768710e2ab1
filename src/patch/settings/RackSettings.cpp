#include "patch/settings/RackSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/text/ScopedCLocale.h"

#include <cmath>
#include <cstdlib>

template <typename T>
void RackSettings::store(T& field, T value)
{
    if (field == value)
        return;

    field = value;
    broadcast();
}

void RackSettings::setFade(bool value)
{
    store(fade, value);
}

void RackSettings::setSnapToGrid(bool value)
{
    store(snapToGrid, value);
}

namespace
{

// NaN passes jlimit unchanged, and a zoom of NaN would poison every coordinate the graph maps.
double sanitiseZoom(double value)
{
    return std::isnan(value) ? 1.0 : juce::jlimit(RackSettings::minZoom, RackSettings::maxZoom, value);
}

// Text that is not wholly a number (juce would read "nan" or "abc" as 0, then clamp it to the
// smallest zoom) loads as the default zoom.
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

// Only 0 (locked) and 1 (editable) mean anything; any other number reads as editable.
int sanitiseEditMode(int value)
{
    return value == 0 ? 0 : 1;
}

} // namespace

void RackSettings::setZoom(double value)
{
    store(zoom, sanitiseZoom(value));
}

void RackSettings::setEditMode(int value)
{
    store(editMode, sanitiseEditMode(value));
}

void RackSettings::setLayer(int value)
{
    store(layer, value);
}

void RackSettings::setShowOrderMode(ShowOrderMode value)
{
    store(showOrder, value);
}

void RackSettings::setCableEditMode(int value)
{
    store(cableEditMode, value);
}

bool RackSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "Fade", fade);
    xml::addChildText(element, "SnapToGrid", snapToGrid);
    xml::addChildText(element, "Zoom", zoom);
    xml::addChildText(element, "EditMode", editMode);
    xml::addChildText(element, "Layer", layer);
    xml::addChildText(element, "ShowOrder", (int)showOrder);
    return true;
}

bool RackSettings::doLoad(const juce::XmlElement& element)
{
    fade = xml::getChildBool(element, "Fade", false);
    snapToGrid = xml::getChildBool(element, "SnapToGrid", true);
    zoom = readZoom(element);
    editMode = sanitiseEditMode(xml::getChildInt(element, "EditMode", 1));
    layer = xml::getChildInt(element, "Layer", 0);
    // An order mode out of range reads as none rather than an enumerator the editor does not know.
    const int order = xml::getChildInt(element, "ShowOrder", 0);
    showOrder = order >= 0 && order <= 3 ? (ShowOrderMode)order : ShowOrderMode::none;
    cableEditMode = 0;
    broadcast();
    return true;
}

void RackSettings::doSetDefault()
{
    fade = false;
    snapToGrid = true;
    zoom = 1.0;
    editMode = 1;
    layer = 0;
    showOrder = ShowOrderMode::none;
    cableEditMode = 0;
    broadcast();
}

void RackSettings::doClear()
{
    layer = 0;
    broadcast();
}
