#pragma once

#include "widgets/properties/PropertyEditor.h"

/** A small square button in a row of its own, such as a mapping target; no controller. Message thread. */
class MappingProperty : public PropertyEditor
{
public:
    /** Takes ownership of the button. */
    MappingProperty(const juce::String& name, int flags, std::unique_ptr<juce::Component> button);

    /** The button is a square 4 pixels shorter than the row, 2 pixels down. */
    void resized() override;
};
