/*
 * Stores the graph editor's view state on top of the canvas values its base class keeps. Setters
 * go through the base's store, which broadcasts only a difference; load, reset and clear write the
 * fields directly and broadcast once, whether or not anything changed.
 */
#include "patch/settings/RackSettings.h"

#include "foundation/files/XmlHelpers.h"

void RackSettings::setFade(bool value)
{
    store(fade, value);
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
    saveSnapToGrid(element);
    saveZoom(element);
    saveEditMode(element);
    xml::addChildText(element, "Layer", layer);
    xml::addChildText(element, "ShowOrder", (int)showOrder);
    return true;
}

bool RackSettings::doLoad(const juce::XmlElement& element)
{
    fade = xml::getChildBool(element, "Fade", false);
    loadCanvas(element);
    layer = xml::getChildInt(element, "Layer", 0);
    // An order mode out of range reads as none rather than an enumerator the editor does not know.
    const int order = xml::getChildInt(element, "ShowOrder", 0);
    showOrder = order >= 0 && order <= 3 ? (ShowOrderMode)order : ShowOrderMode::none;
    // Since this mode is never saved, loading puts it back to cable editing.
    cableEditMode = 0;
    broadcast();
    return true;
}

void RackSettings::doSetDefault()
{
    fade = false;
    resetCanvas();
    layer = 0;
    showOrder = ShowOrderMode::none;
    cableEditMode = 0;
    broadcast();
}

// Only the layer is reset, as it holds the id of a macro in the patch; zoom, fading and the other
// view choices survive a clear.
void RackSettings::doClear()
{
    layer = 0;
    broadcast();
}
