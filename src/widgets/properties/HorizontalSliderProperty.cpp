/*
 * Turns the slider's callbacks into begin, set and end calls on the controller; inGesture lets an
 * end through only after a begin. The controller's broadcasts travel the other way through
 * refresh(), which sets the slider without notification, so the row does not hear its own update.
 * Once dropped is set, the slider callbacks return before they reach the controller.
 */
#include "widgets/properties/HorizontalSliderProperty.h"

#include <exception>

HorizontalSliderProperty::HorizontalSliderProperty(const juce::String& name, int flags,
                                                   std::unique_ptr<Controller> rowController,
                                                   std::unique_ptr<FlatSlider> widget)
    : PropertyEditor(name, flags, std::move(widget), 200, 22), controller(std::move(rowController)),
      slider(static_cast<FlatSlider&>(*getEditorComponent()))
{
    // The slider is filled before the row starts to listen to it.
    slider.setEditable(controller->isValueEditable());
    refresh();
    slider.addListener(this);
    controller->addListener(this);
}

HorizontalSliderProperty::~HorizontalSliderProperty()
{
    if (!dropped)
    {
        // A destructor must not throw: when the model cannot be found any more, the pending edit goes too.
        try
        {
            // The typed number goes first: applying it may open a gesture, which finishGesture()
            // then closes.
            slider.commitValueBoxText();
            finishGesture();
        }
        catch (const std::exception&)
        {
        }
    }

    slider.removeListener(this);
    controller->removeListener(this);
    extras.clear();
}

void HorizontalSliderProperty::refresh()
{
    // Range and interval go in before the value, so that the value is set against the new limits.
    slider.setMinimum(controller->getMinimum(), false);
    slider.setMaximum(controller->getMaximum(), false);
    slider.setInterval(controller->getInterval(), false);
    slider.setDefaultValue(controller->getDefaultValue());
    slider.setValue(controller->getValue(), false);
}

void HorizontalSliderProperty::addComponent(std::unique_ptr<juce::Component> component,
                                            ExtraComponents::Placement placement)
{
    extras.add(std::move(component), std::move(placement));
}

juce::Component* HorizontalSliderProperty::getComponent(int index)
{
    // Extras are shifted by one: index 2 gives extras.get(1).
    return index == 0 ? &slider : extras.get(index - 1);
}

void HorizontalSliderProperty::resized()
{
    const auto area = getEditorBounds();
    // An area 22 high gives a slider 21 high; the width does not depend on the area.
    slider.setBounds(area.getX(), area.getY(), sliderWidth, juce::jmax(area.getHeight() - 1, 0));
    extras.place(*this);
}

void HorizontalSliderProperty::rotaryDragStarted(AbstractRotary*)
{
    if (dropped || inGesture)
        return;

    inGesture = true;
    controller->beginChange(slider.getValue());
}

void HorizontalSliderProperty::rotaryValueChanged(AbstractRotary*, double newValue)
{
    if (dropped)
        return;

    // A reset by double-click or Ctrl-click reports a value and an end with no start: the edit begins at
    // the value the model held before it.
    if (!inGesture)
    {
        inGesture = true;
        controller->beginChange(controller->getValue());
    }

    controller->setValue(newValue);
}

void HorizontalSliderProperty::rotaryDragEnded(AbstractRotary*)
{
    if (!dropped)
        finishGesture();
}

void HorizontalSliderProperty::finishGesture()
{
    if (!inGesture)
        return;

    // Cleared before the call, so that an end arriving during endChange() finds no open gesture.
    inGesture = false;
    controller->endChange(slider.getValue());
}
