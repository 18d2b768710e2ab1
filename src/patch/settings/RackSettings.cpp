#include "patch/settings/RackSettings.h"

#include "foundation/files/XmlHelpers.h"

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

void RackSettings::setZoom(double value)
{
    store(zoom, juce::jlimit(minZoom, maxZoom, value));
}

void RackSettings::setEditMode(int value)
{
    store(editMode, value);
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
    zoom = juce::jlimit(minZoom, maxZoom, xml::getChildDouble(element, "Zoom", 1.0));
    editMode = xml::getChildInt(element, "EditMode", 1);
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
