/*
 * Ties a check box to its controller in both directions, and places the box and any extra
 * components inside the row's editor bounds.
 */
#include "widgets/properties/BoolProperty.h"

namespace
{
// Supplies the box before the base class takes it over, so the reference bound from
// getEditorComponent() has an object even when the caller passed null.
std::unique_ptr<Checkbox> orNewCheckbox(std::unique_ptr<Checkbox> given)
{
    return given != nullptr ? std::move(given) : std::make_unique<Checkbox>(juce::String());
}
} // namespace

BoolProperty::BoolProperty(const juce::String& name, int flags, std::unique_ptr<Controller> rowController,
                           std::unique_ptr<Checkbox> box)
    : PropertyEditor(name, flags, orNewCheckbox(std::move(box)), boxSize, boxSize),
      controller(std::move(rowController)), checkbox(static_cast<Checkbox&>(*getEditorComponent()))
{
    controller->addListener(this);
    // Loaded before the row listens to the box, so the first state cannot arrive at setValue() as
    // a toggle.
    checkbox.setChecked(controller->getValue(), false);
    checkbox.addListener(this);
}

BoolProperty::~BoolProperty()
{
    checkbox.removeListener(this);
    controller->removeListener(this);
    extras.clear();
}

void BoolProperty::addComponent(std::unique_ptr<juce::Component> component,
                                ExtraComponents::Placement placement)
{
    extras.add(std::move(component), std::move(placement));
}

juce::Component* BoolProperty::getComponent(int index)
{
    return index == 0 ? &checkbox : extras.get(index - 1);
}

void BoolProperty::resized()
{
    const auto area = getEditorBounds();
    // Centres the box using half its size rounded down: in a row 30 high it starts at 30 / 2 - 11
    // = 4, leaving 4 pixels above and 3 below.
    checkbox.setBounds(area.getX(), area.getY() + area.getHeight() / 2 - 11, boxSize, boxSize);
    extras.place(*this);
}
