/*
 * Gives the panel operators their two saved attributes, the show flag (off at first) and the panel
 * rectangle, and answers the panel queries of the base class from them.
 */
#include "operators/UiOperator.h"

#include "patch/descriptors/ModuleTypeInfo.h"
#include "values/attributes/AreaAttribute.h"
#include "values/attributes/PodAttrBase.h"
#include "values/attributes/PropertiesSettings.h"
#include "values/attributes/SyncNotifier.h"

namespace
{
constexpr int panelPaletteCategory = 4;
}

UiOperator::UiOperator(int id, int serial, operators::TypeId type, Operator* parent,
                       const CommonOpObjs& common)
    : Operator(id, serial, type, parent, common)
{
    showUiOnPanel = addPersistable("ShowUiOnPanel", std::make_unique<AttrBool>(false));
    showUiOnPanel->addNotifier(std::make_unique<SyncNotifier>());

    // The rectangle is built from a width and a height alone, so a new operator sits at (0, 0) in
    // its type's default size. addPersistable takes over the attribute and hands back the plain
    // pointer that the getters use.
    const auto size = operators::getDefaultPanelSize(type);
    panelBounds = addPersistable(
        "PanelBounds", std::make_unique<AreaAttribute>(juce::Rectangle<int>(size.width, size.height)));
    panelBounds->addNotifier(std::make_unique<SyncNotifier>());

    setIconNumber(panelPaletteCategory);
    getPropertiesSettings()->addDefaultOpenGroup("Style");
    getPropertiesSettings()->addDefaultOpenGroup("Events");
}

bool UiOperator::isShownOnPanel()
{
    return showUiOnPanel->getValue();
}

Attribute* UiOperator::getShowOnPanelAttribute()
{
    return showUiOnPanel;
}

AreaAttribute* UiOperator::getPanelBounds()
{
    return panelBounds;
}
