/*
 * Keeps a drop-down in step with its controller. Everything shown is loaded by refresh(), which
 * runs at construction, on each broadcast and just before the popup opens, while a user's choice
 * travels the other way to the controller.
 */
#include "widgets/properties/DropDownProperty.h"

#include "widgets/lookandfeel/StyleColours.h"

namespace
{
constexpr StyleColour validFrame = 5;
constexpr StyleColour invalidFrame = 13;
} // namespace

// The widget must not be null: unlike the check-box row, no replacement is made before the
// reference is bound.
DropDownProperty::DropDownProperty(const juce::String& name, int flags,
                                   std::unique_ptr<Controller> rowController,
                                   std::unique_ptr<RoundedDropDown> widget)
    : PropertyEditor(name, flags, std::move(widget), 100, 23), controller(std::move(rowController)),
      dropDown(static_cast<RoundedDropDown&>(*getEditorComponent()))
{
    // Filled before any registration, so loading the first selection cannot reach the controller
    // as a choice.
    refresh();
    dropDown.setCallback(this);
    dropDown.addListener(this);
    controller->addListener(this);
}

DropDownProperty::~DropDownProperty()
{
    // The controller and the drop-down both still exist while this body runs, so each can be told
    // to forget the row before it goes.
    controller->removeListener(this);
    dropDown.removeListener(this);
    dropDown.setCallback(nullptr);
    extras.clear();
}

void DropDownProperty::refresh()
{
    // Items come first, since the selected id and the fallback after it are judged against the new
    // list.
    dropDown.setItems(controller->getItems());
    // An id that no item has falls back to the first selectable item, silently.
    dropDown.setSelectedId(controller->getSelectedItem(), false);
    dropDown.selectFirstIfInvalid(false);
    dropDown.setEnabled(controller->isEnabled());
    dropDown.setBorderColour(getStyleColour(controller->isInvalid() ? invalidFrame : validFrame));
}

void DropDownProperty::addComponent(std::unique_ptr<juce::Component> component,
                                    ExtraComponents::Placement placement)
{
    extras.add(std::move(component), std::move(placement));
}

juce::Component* DropDownProperty::getComponent(int index)
{
    return index == 0 ? &dropDown : extras.get(index - 1);
}

void DropDownProperty::resized()
{
    const auto area = getEditorBounds();
    // An area 200 wide gives 198, capped to 148; one 100 wide gives 98; one 1 wide gives 0 rather
    // than -1.
    dropDown.setBounds(area.getX(), area.getY(), juce::jmin(juce::jmax(area.getWidth() - 2, 0), maximumWidth),
                       juce::jmax(area.getHeight() - 1, 0));
    extras.place(*this);
}

void DropDownProperty::dropDownChanged(DropDown*, int selectedId)
{
    controller->setSelectedItem(selectedId);
}
