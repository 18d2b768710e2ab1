#pragma once

#include "widgets/properties/ExtraComponents.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/controls/FlatSlider.h"

/**
    A slider row: a 212-pixel flat slider over the controller's range, whose
    gestures the controller hears as one begin, any number of values and one
    end, so that it can change the model live and record one undoable edit.

    Every value change the slider reports belongs to a gesture: a change that
    arrives outside one (a double-click or Ctrl-click back to the default)
    opens a gesture at the controller's value before it, and the end that
    follows closes it; a second end is ignored. Typing, the arrow keys and the
    wheel therefore are single edits too.

    Destroying the row applies a number still typed into the value box and
    closes an open gesture, unless dropPendingInput() said the model is gone.
    Message thread.
*/
class HorizontalSliderProperty : public PropertyEditor,
                                 private Broadcaster::Listener,
                                 private AbstractRotary::Listener
{
public:
    /** The model behind a slider row; broadcasts when its value or range changes from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        virtual void beginChange(double /*currentValue*/) {}
        /** Live, during a gesture. */
        virtual void setValue(double) {}
        /** Sheets record one undoable edit here. */
        virtual void endChange(double /*currentValue*/) {}
        virtual double getValue() = 0;
        virtual double getDefaultValue() { return 0.0; }
        virtual double getMinimum() { return 0.0; }
        virtual double getMaximum() { return 1.0; }
        virtual double getInterval() { return 1.0; }
        /** Whether the slider's value text can be typed into. */
        virtual bool isValueEditable() { return true; }
    };

    /** Wider than the preferred 200: the slider may reach past a narrow editor area. */
    static constexpr int sliderWidth = 212;

    /** Takes ownership of the controller and the slider. */
    HorizontalSliderProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                             std::unique_ptr<FlatSlider> slider);
    ~HorizontalSliderProperty() override;

    /** Reloads range, interval, default and value from the controller, without notification. */
    void refresh();

    /** Takes ownership of an extra component placed after the slider. */
    void addComponent(std::unique_ptr<juce::Component> component, ExtraComponents::Placement placement);

    FlatSlider& getSlider() const noexcept { return slider; }
    Controller& getController() const noexcept { return *controller; }

    int getNumComponents() override { return 1 + extras.size(); }
    juce::Component* getComponent(int index) override;
    void resized() override;
    void dropPendingInput() override { dropped = true; }

private:
    void broadcasterChanged(Broadcaster&) override { refresh(); }
    void rotaryDragStarted(AbstractRotary*) override;
    void rotaryValueChanged(AbstractRotary*, double newValue) override;
    void rotaryDragEnded(AbstractRotary*) override;
    void finishGesture();

    std::unique_ptr<Controller> controller;
    FlatSlider& slider;
    ExtraComponents extras;
    bool inGesture = false;
    bool dropped = false;
};
