#include "patch/settings/DashboardSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "patch/operators/Operator.h"
#include "values/attributes/PropertiesSettings.h"

#include <cmath>

namespace
{
/** The nearest multiple of 10, halves upwards: 5 gives 10, -5 gives 0. */
int snap(int value)
{
    return (int)std::floor((value + 5) / 10.0) * 10;
}
} // namespace

DashboardSettings::DashboardSettings(Patch& patch, Broadcaster& dashboardChange)
    : patch(patch), dashboardChange(dashboardChange), properties(std::make_unique<PropertiesSettings>())
{
    properties->addDefaultOpenGroup("Style");
    patch.addOpCollectionListener(this);
    dashboardChange.addListener(this);
}

DashboardSettings::~DashboardSettings()
{
    dashboardChange.removeListener(this);
    patch.removeOpCollectionListener(this);
}

void DashboardSettings::setZoom(double value)
{
    value = juce::jlimit(minZoom, maxZoom, value);

    if (value != zoom)
    {
        zoom = value;
        broadcast();
    }
}

void DashboardSettings::setSnapToGrid(bool value)
{
    if (value != snapToGrid)
    {
        snapToGrid = value;
        broadcast();
    }
}

void DashboardSettings::setEditMode(int value)
{
    if (value != editMode)
    {
        editMode = value;
        broadcast();
    }
}

void DashboardSettings::setBackgroundColour(juce::Colour value)
{
    if (value != background)
    {
        background = value;
        broadcast();
    }
}

void DashboardSettings::setGridOffset(juce::Point<int> value)
{
    offset = snapToGrid ? juce::Point<int>(snap(value.x), snap(value.y)) : value;
}

void DashboardSettings::setInsertionPoint(int parentId, juce::Point<int> position)
{
    insertionParent = parentId;
    insertionPosition = snapToGrid ? juce::Point<int>(snap(position.x), snap(position.y)) : position;
}

void DashboardSettings::resetInsertionPoint()
{
    insertionParent = 0;
    insertionPosition = {};
}

void DashboardSettings::returnToTopLevel()
{
    shownMacro = 0;
    setGridOffset({});
}

void DashboardSettings::operatorRemoved(Operator* op)
{
    if (shownMacro != 0 && op->getId() == shownMacro)
        returnToTopLevel();
    if (insertionParent != 0 && op->getId() == insertionParent)
        resetInsertionPoint();
}

void DashboardSettings::broadcasterChanged(Broadcaster&)
{
    if (insertionParent != 0)
        if (auto* parent = patch.findOperator(insertionParent);
            parent == nullptr || !parent->isShownOnPanel())
            resetInsertionPoint();

    if (shownMacro == 0)
        return;

    if (auto* macro = patch.findOperator(shownMacro); macro != nullptr && !macro->isShownOnPanel())
        returnToTopLevel();
}

bool DashboardSettings::doSave(juce::XmlElement& element)
{
    xml::addChildText(element, "Zoom", zoom);
    xml::addChildText(element, "EditMode", editMode);
    xml::addChildText(element, "SnapToGrid", snapToGrid);
    xml::addChildText(element, "BackgroundColour",
                      "0x" + juce::String::toHexString((juce::int64)background.getARGB()));
    properties->saveToXml(*element.createNewChildElement("OpenProperties"));
    return true;
}

bool DashboardSettings::doLoad(const juce::XmlElement& element)
{
    zoom = juce::jlimit(minZoom, maxZoom, xml::getChildDouble(element, "Zoom", 1.0));
    editMode = xml::getChildInt(element, "EditMode", 1);
    snapToGrid = xml::getChildBool(element, "SnapToGrid", true);

    const auto colourText = xml::getChildText(element, "BackgroundColour", {});
    background = colourText.isEmpty() ? juce::Colour(defaultBackground)
                                      : juce::Colour((juce::uint32)colourText.getHexValue64());
    returnToTopLevel();
    resetInsertionPoint();

    if (auto* open = element.getChildByName("OpenProperties");
        open != nullptr && !properties->loadFromXml(*open))
        return false;

    broadcast();
    return true;
}

void DashboardSettings::doSetDefault()
{
    zoom = 1.0;
    editMode = 1;
    snapToGrid = true;
    background = juce::Colour(defaultBackground);
    properties->resetToDefaults();
    returnToTopLevel();
    resetInsertionPoint();
    broadcast();
}
