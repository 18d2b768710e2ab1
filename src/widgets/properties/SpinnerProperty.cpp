/*
 * Keeps a spinner and its controller in step. refresh() loads limits, interval, value and step
 * without notification, at construction and when the controller broadcasts. spinnerValueChanged()
 * carries the user's number the other way and reads back what the controller kept.
 */
#include "widgets/properties/SpinnerProperty.h"

#include <exception>

SpinnerProperty::SpinnerProperty(const juce::String& name, int flags,
                                 std::unique_ptr<Controller> rowController,
                                 std::unique_ptr<StandardSpinner> widget)
    : PropertyEditor(name, flags, std::move(widget), 100, 23), controller(std::move(rowController)),
      spinner(static_cast<StandardSpinner&>(*getEditorComponent()))
{
    spinner.setSuffix(controller->getSuffix());
    refresh();
    spinner.addListener(this);
    controller->addListener(this);
}

SpinnerProperty::~SpinnerProperty()
{
    if (!dropped)
    {
        // A destructor must not throw: when the model cannot be found any more, the typed number goes too.
        try
        {
            // Has to run while the row still listens to the spinner, since the number reaches the
            // controller through spinnerValueChanged().
            spinner.commitText();
        }
        catch (const std::exception&)
        {
        }
    }

    spinner.removeListener(this);
    controller->removeListener(this);
    extras.clear();
}

void SpinnerProperty::refresh()
{
    const auto minimum = controller->getMinimum();
    const auto maximum = controller->getMaximum();
    spinner.setMinimum(minimum, false);
    spinner.setMaximum(maximum, false);
    spinner.setInterval(controller->getInterval(), false);
    // jmax() keeps the range valid when the maximum lies below the minimum: limits of 0 and -1, as
    // a step count of 0 gives, show 0.
    spinner.setValue(juce::jlimit(minimum, juce::jmax(minimum, maximum), controller->getValue()), false);
    spinner.setStepSize(controller->getStep());
}

void SpinnerProperty::addComponent(std::unique_ptr<juce::Component> component,
                                   ExtraComponents::Placement placement)
{
    extras.add(std::move(component), std::move(placement));
}

juce::Component* SpinnerProperty::getComponent(int index)
{
    // Extras are numbered from 0, so index 1 asks for extra 0.
    return index == 0 ? &spinner : extras.get(index - 1);
}

void SpinnerProperty::resized()
{
    const auto area = getEditorBounds();
    spinner.setBounds(area.getX(), area.getY(), spinnerWidth, juce::jmax(area.getHeight() - 1, 0));
    extras.place(*this);
}

void SpinnerProperty::spinnerValueChanged(Spinner&, double newValue)
{
    // dropped is tested first, because getValue() may look up a model that is gone.
    if (dropped || controller->getValue() == newValue)
        return;

    controller->setValue(newValue);
    spinner.setValue(controller->getValue(), false);
}
