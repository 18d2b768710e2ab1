#pragma once

#include "widgets/properties/ExtraComponents.h"
#include "widgets/properties/PropertyEditor.h"

/**
    A label across the whole row with freely placed components and no value
    widget: the components are the row's extras, each placed by its own
    function. Message thread.
*/
class NullProperty : public PropertyEditor
{
public:
    NullProperty(const juce::String& name, int flags);
    ~NullProperty() override;

    /** Takes ownership of a component and of the function that places it. */
    void addComponent(std::unique_ptr<juce::Component> component, ExtraComponents::Placement placement);

    int getNumComponents() override { return extras.size(); }
    juce::Component* getComponent(int index) override { return extras.get(index); }
    void resized() override { extras.place(*this); }

private:
    ExtraComponents extras;
};
