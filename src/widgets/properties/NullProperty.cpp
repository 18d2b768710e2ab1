/*
 * Builds a row without an editor component, whose preferred size of 0 by 0 leaves its height to
 * the display.
 */
#include "widgets/properties/NullProperty.h"

NullProperty::NullProperty(const juce::String& name, int flags)
    : PropertyEditor(name, flags, nullptr, 0, 0, true)
{
}

NullProperty::~NullProperty() = default;

void NullProperty::addComponent(std::unique_ptr<juce::Component> component,
                                ExtraComponents::Placement placement)
{
    extras.add(std::move(component), std::move(placement));
}
