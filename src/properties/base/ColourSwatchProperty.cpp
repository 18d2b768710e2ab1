/*
 * Ties a swatch to its controller in both directions: swatch edits go to the controller, and
 * controller broadcasts refresh the swatch through showColour, which tells nobody and so cannot
 * loop back.
 */
#include "properties/base/ColourSwatchProperty.h"

ColourSwatchProperty::ColourSwatchProperty(const juce::String& name, int flags,
                                           std::unique_ptr<Controller> rowController,
                                           juce::Component& pickerParent)
    : PropertyEditor(name, flags, std::make_unique<ColourSwatch>(rowController->hasAlpha(), pickerParent),
                     200, 23),
      controller(std::move(rowController)), swatch(static_cast<ColourSwatch&>(*getEditorComponent()))
{
    controller->addListener(this);
    swatch.showColour(controller->getColour());
    swatch.addListener(this);
}

ColourSwatchProperty::~ColourSwatchProperty()
{
    // Must come before the listeners are removed: an edit still open then reaches endColourChange
    // while the controller is alive.
    swatch.closePicker();
    swatch.removeListener(this);
    controller->removeListener(this);
}

void ColourSwatchProperty::resized()
{
    const auto area = getEditorBounds();
    swatch.setBounds(area.getX(), area.getY(), juce::jmax(area.getWidth() - 2, 0), area.getHeight());
}
