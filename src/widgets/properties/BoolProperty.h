#pragma once

#include "widgets/properties/ExtraComponents.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/controls/Checkbox.h"

/**
    A check-box row: the box shows the controller's state, and every toggle by
    the user goes to the controller. Without a check box of its own the row
    makes one with no text. Message thread.
*/
class BoolProperty : public PropertyEditor, private Broadcaster::Listener, private Checkbox::Listener
{
public:
    /** The model behind a check-box row; broadcasts when its state changes from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        /** Read-only models keep the default, which ignores the toggle. */
        virtual void setValue(bool) {}
        virtual bool getValue() = 0;
    };

    static constexpr int boxSize = 23;

    /** Takes ownership of the controller and of the check box, which may be null. */
    BoolProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                 std::unique_ptr<Checkbox> checkbox = nullptr);
    ~BoolProperty() override;

    /** Takes ownership of an extra component placed after the check box. */
    void addComponent(std::unique_ptr<juce::Component> component, ExtraComponents::Placement placement);

    Checkbox& getCheckbox() const noexcept { return checkbox; }
    Controller& getController() const noexcept { return *controller; }

    int getNumComponents() override { return 1 + extras.size(); }
    juce::Component* getComponent(int index) override;
    void resized() override;

private:
    void broadcasterChanged(Broadcaster&) override { checkbox.setChecked(controller->getValue(), false); }
    void checkboxChanged(Checkbox&, bool checked) override { controller->setValue(checked); }

    std::unique_ptr<Controller> controller;
    Checkbox& checkbox;
    ExtraComponents extras;
};
