#include "patch/settings/DashboardSettings.h"

#include "foundation/files/XmlHelpers.h"
#include "foundation/text/ScopedCLocale.h"
#include "patch/operators/Operator.h"
#include "values/attributes/PropertiesSettings.h"

#include <cmath>
#include <cstdlib>

namespace
{
/** The nearest multiple of 10, halves upwards: 5 gives 10, -5 gives 0. */
int snap(int value)
{
    return (int)std::floor((value + 5) / 10.0) * 10;
}

// NaN passes jlimit unchanged, and a zoom of NaN would poison every coordinate the panel maps.
double sanitiseZoom(double value)
{
    return std::isnan(value) ? 1.0
                             : juce::jlimit(DashboardSettings::minZoom, DashboardSettings::maxZoom, value);
}

// Text that is not wholly a number ("nan", "abc", "2x") loads as the default zoom.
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

// Only what the section writes, "0x" and one to eight hex digits, is a colour; anything else
// (where juce would read "zz" as transparent black) is the default background.
juce::Colour readBackground(const juce::String& text)
{
    const auto digits = text.trim().fromFirstOccurrenceOf("0x", false, true);
    if (!text.trim().startsWithIgnoreCase("0x") || digits.isEmpty() || digits.length() > 8 ||
        !digits.containsOnly("0123456789abcdefABCDEF"))
        return juce::Colour(DashboardSettings::defaultBackground);
    return juce::Colour((juce::uint32)digits.getHexValue64());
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
    value = sanitiseZoom(value);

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
    value = sanitiseEditMode(value);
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

void DashboardSettings::setInsertionPosition(juce::Point<int> position)
{
    insertionPosition = snapToGrid ? juce::Point<int>(snap(position.x), snap(position.y)) : position;
}

void DashboardSettings::setInsertionPoint(int parentId, juce::Point<int> position)
{
    setInsertionParent(parentId);
    setInsertionPosition(position);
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
    zoom = element.getChildByName("Zoom") != nullptr ? readZoom(element) : 1.0;
    editMode = sanitiseEditMode(xml::getChildInt(element, "EditMode", 1));
    snapToGrid = xml::getChildBool(element, "SnapToGrid", true);
    background = readBackground(xml::getChildText(element, "BackgroundColour", {}));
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
