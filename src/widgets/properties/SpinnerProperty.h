#pragma once

#include "widgets/properties/ExtraComponents.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/controls/Spinner.h"

/**
    A number row: a spinner (84 pixels wide) whose limits, snapping interval,
    step and value come from the controller. A value the user enters goes to
    the controller only when it differs from the controller's value; the
    spinner then shows what the controller holds, so a controller may clamp
    or refuse. The suffix is read once, at construction.

    Destroying the row first applies a number still typed into the spinner,
    unless dropPendingInput() said the model is gone. Message thread.
*/
class SpinnerProperty : public PropertyEditor, private Spinner::Listener, private Broadcaster::Listener
{
public:
    /** The model behind a spinner row; broadcasts when its value or limits change from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        virtual void setValue(double value) = 0;
        virtual double getValue() = 0;
        virtual double getMinimum() = 0;
        virtual double getMaximum() = 0;
        /** The snapping interval; 0 for none. */
        virtual double getInterval() { return 1.0; }
        /** What the stepper buttons, the wheel and the arrow keys add. */
        virtual double getStep() { return 1.0; }
        /** Shown after the number. */
        virtual juce::String getSuffix() { return {}; }
    };

    static constexpr int spinnerWidth = 84;

    /** Takes ownership of the controller and the spinner. */
    SpinnerProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                    std::unique_ptr<StandardSpinner> spinner);
    ~SpinnerProperty() override;

    /** Reloads limits, interval, value and step from the controller, without notification. */
    void refresh();

    /** Takes ownership of an extra component placed after the spinner. */
    void addComponent(std::unique_ptr<juce::Component> component, ExtraComponents::Placement placement);

    StandardSpinner& getSpinner() const noexcept { return spinner; }
    Controller& getController() const noexcept { return *controller; }

    int getNumComponents() override { return 1 + extras.size(); }
    juce::Component* getComponent(int index) override;
    void resized() override;
    void dropPendingInput() override { dropped = true; }

private:
    void spinnerValueChanged(Spinner&, double newValue) override;
    void broadcasterChanged(Broadcaster&) override { refresh(); }

    std::unique_ptr<Controller> controller;
    StandardSpinner& spinner;
    ExtraComponents extras;
    bool dropped = false;
};
