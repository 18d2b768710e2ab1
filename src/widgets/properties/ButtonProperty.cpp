/*
 * Builds a row around a text button, forwards its clicks to the controller and fits the button to
 * its text on each layout.
 */
#include "widgets/properties/ButtonProperty.h"

ButtonProperty::ButtonProperty(const juce::String& name, int flags, int preferredWidth,
                               const juce::String& buttonText, std::unique_ptr<Controller> rowController)
    : PropertyEditor(name, flags, std::make_unique<juce::TextButton>(buttonText), preferredWidth, 30),
      controller(std::move(rowController)), button(static_cast<juce::TextButton&>(*getEditorComponent()))
{
    button.addListener(this);
}

ButtonProperty::~ButtonProperty()
{
    button.removeListener(this);
}

void ButtonProperty::resized()
{
    const auto area = getEditorBounds();
    // Leaves 4 pixels above and below, so a height of 30 gives 22; jmax keeps very small rows from
    // producing negative sizes.
    button.setBounds(area.getX(), area.getY() + 4, juce::jmax(area.getWidth(), 0),
                     juce::jmax(area.getHeight() - 8, 0));
    // Must follow setBounds(), because the fitted width is worked out from the button's current
    // height.
    button.changeWidthToFitText();
}
