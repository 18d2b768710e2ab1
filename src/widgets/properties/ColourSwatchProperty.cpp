#include "widgets/properties/ColourSwatchProperty.h"

#include <exception>

ColourSwatchProperty::ColourSwatchProperty(const juce::String& name, int flags,
                                           std::unique_ptr<Controller> rowController,
                                           juce::Component& pickerParent)
    : PropertyEditor(name, flags, std::make_unique<Swatch>(rowController->hasAlpha(), &pickerParent), 200,
                     23),
      controller(std::move(rowController)), swatch(static_cast<Swatch&>(*getEditorComponent()))
{
    swatch.setTextVisible(true);
    swatch.setSwatchVisible(true);
    swatch.setColour(controller->getColour());
    // Only now: showing the first colour is no edit.
    swatch.addListener(this);
    controller->addListener(this);
}

ColourSwatchProperty::~ColourSwatchProperty()
{
    // A destructor must not throw: when the model cannot be found any more, the open edit goes too.
    try
    {
        swatch.notifyChangeEnded();
    }
    catch (const std::exception&)
    {
    }

    swatch.removeListener(this);
    controller->removeListener(this);
}

void ColourSwatchProperty::dropPendingInput()
{
    dropped = true;
    swatch.removeListener(this);
}

void ColourSwatchProperty::broadcasterChanged(Broadcaster&)
{
    // The row follows its controller without telling it back.
    swatch.removeListener(this);
    swatch.setColour(controller->getColour());

    if (!dropped)
        swatch.addListener(this);
}

void ColourSwatchProperty::resized()
{
    const auto area = getEditorBounds();
    swatch.setBounds(area.getX(), area.getY(), juce::jmax(area.getWidth() - 2, 0), area.getHeight());
}
