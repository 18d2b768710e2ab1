#pragma once

#include "widgets/properties/ExtraComponents.h"
#include "widgets/properties/PropertyEditor.h"
#include "widgets/controls/RoundedDropDown.h"

#include <vector>

/**
    A drop-down row: the items and the selected id come from the controller,
    which is asked again whenever it broadcasts and just before the popup
    opens, so the list always reflects the model. A choice in the popup goes
    to the controller; an id the controller names that no item has shows the
    first selectable item instead, without telling anyone. The drop-down is
    never wider than 148 pixels. Message thread.
*/
class DropDownProperty : public PropertyEditor,
                         private DropDown::Listener,
                         private DropDown::Callback,
                         private Broadcaster::Listener
{
public:
    /** The model behind a drop-down row; broadcasts when its choice or items change from outside the row. */
    class Controller : public Broadcaster
    {
    public:
        virtual std::vector<DropDown::Item> getItems() = 0;
        virtual int getSelectedItem() const = 0;
        virtual void setSelectedItem(int itemId) = 0;
        virtual bool isEnabled() { return true; }
        /** Shows the drop-down's frame in the warning colour. */
        virtual bool isInvalid() { return false; }
    };

    static constexpr int maximumWidth = 148;

    /** Takes ownership of the controller and the drop-down. */
    DropDownProperty(const juce::String& name, int flags, std::unique_ptr<Controller> controller,
                     std::unique_ptr<RoundedDropDown> dropDown);
    ~DropDownProperty() override;

    /** Reloads items, selection, enablement and frame colour from the controller. */
    void refresh();

    /** Takes ownership of an extra component placed after the drop-down. */
    void addComponent(std::unique_ptr<juce::Component> component, ExtraComponents::Placement placement);

    RoundedDropDown& getDropDown() const noexcept { return dropDown; }
    Controller& getController() const noexcept { return *controller; }

    int getNumComponents() override { return 1 + extras.size(); }
    juce::Component* getComponent(int index) override;
    void resized() override;

private:
    void dropDownChanged(DropDown*, int selectedId) override;
    void dropDownAboutToShow(DropDown*) override { refresh(); }
    void broadcasterChanged(Broadcaster&) override { refresh(); }

    std::unique_ptr<Controller> controller;
    RoundedDropDown& dropDown;
    ExtraComponents extras;
};
