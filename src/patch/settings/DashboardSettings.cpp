/*
 * Holds the panel editor's view state and keeps it valid as the patch changes. Two notifications
 * guard the macro shown and the insertion parent: removal of an operator, and any change of the
 * panel layout. Either one sends a stale id back to the top level without a broadcast. Load and
 * reset replace the whole section first and announce it once at the end.
 */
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
    // Dividing by 10.0 and flooring keeps the steps even below zero: -12 gives floor(-0.7) = -1,
    // so -10, where integer division would truncate to 0.
    return (int)std::floor((value + 5) / 10.0) * 10;
}

// Only what the section writes, "0x" and one to eight hex digits, is a colour; anything else
// (where juce would read "zz" as transparent black) is the default background.
juce::Colour readBackground(const juce::String& text)
{
    const auto digits = text.trim().fromFirstOccurrenceOf("0x", false, true);
    // Fewer than eight digits must be accepted because saving writes no leading zeros; more than
    // eight would not fit the 32-bit ARGB value.
    if (!text.trim().startsWithIgnoreCase("0x") || digits.isEmpty() || digits.length() > 8 ||
        !digits.containsOnly("0123456789abcdefABCDEF"))
        return juce::Colour(DashboardSettings::defaultBackground);
    return juce::Colour((juce::uint32)digits.getHexValue64());
}
} // namespace

// Both references are used again in the destructor to unregister, so the patch and the broadcaster
// must outlive this section.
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

void DashboardSettings::setBackgroundColour(juce::Colour value)
{
    store(background, value);
}

void DashboardSettings::setGridOffset(juce::Point<int> value)
{
    // Snapping happens only here, as the value is stored; switching snap to grid on later leaves
    // the offset as it is.
    offset = isSnapToGrid() ? juce::Point<int>(snap(value.x), snap(value.y)) : value;
}

void DashboardSettings::setInsertionPosition(juce::Point<int> position)
{
    insertionPosition = isSnapToGrid() ? juce::Point<int>(snap(position.x), snap(position.y)) : position;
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

// The two ids are checked separately, since one operator can be both the shown macro and the
// insertion parent. Zero means the top level and matches no operator.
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

    // A macro the patch cannot find is left alone here; its removal is handled by operatorRemoved.
    // The insertion parent above is reset in both cases.
    if (auto* macro = patch.findOperator(shownMacro); macro != nullptr && !macro->isShownOnPanel())
        returnToTopLevel();
}

bool DashboardSettings::doSave(juce::XmlElement& element)
{
    saveZoom(element);
    saveEditMode(element);
    saveSnapToGrid(element);
    xml::addChildText(element, "BackgroundColour",
                      "0x" + juce::String::toHexString((juce::int64)background.getARGB()));
    properties->saveToXml(*element.createNewChildElement("OpenProperties"));
    return true;
}

bool DashboardSettings::doLoad(const juce::XmlElement& element)
{
    loadCanvas(element);
    background = readBackground(xml::getChildText(element, "BackgroundColour", {}));
    returnToTopLevel();
    resetInsertionPoint();

    if (auto* open = element.getChildByName("OpenProperties");
        open != nullptr && !properties->loadFromXml(*open))
        return false;

    // Comes last so that listeners read the section with its colour, canvas and open properties
    // all in place.
    broadcast();
    return true;
}

void DashboardSettings::doSetDefault()
{
    resetCanvas();
    background = juce::Colour(defaultBackground);
    properties->resetToDefaults();
    returnToTopLevel();
    resetInsertionPoint();
    broadcast();
}
