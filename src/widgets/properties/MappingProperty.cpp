/*
 * Fits a square button into the left end of the editor area: a height of 22 gives a side of 18,
 * and heights up to 4 give 0.
 */
#include "widgets/properties/MappingProperty.h"

MappingProperty::MappingProperty(const juce::String& name, int flags, std::unique_ptr<juce::Component> button)
    : PropertyEditor(name, flags, std::move(button), 22, 22)
{
}

void MappingProperty::resized()
{
    if (auto* button = getEditorComponent())
    {
        const auto area = getEditorBounds();
        const auto side = juce::jmax(area.getHeight() - 4, 0);
        button->setBounds(area.getX(), area.getY() + juce::jmin(area.getHeight(), 2), side, side);
    }
}
