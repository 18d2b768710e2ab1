/*
 * Routes clicks and Return to setSelected, which goes on to selectInGroup only if the button is
 * not yet selected. Calling selectInGroup directly notifies again even for a selected button.
 */
#include "widgets/buttons/RadioButton.h"

namespace mivo
{

RadioButton::RadioButton(int group, int button) : groupId(group), buttonId(button) {}

void RadioButton::setSelected(bool notify)
{
    if (!selected)
        selectInGroup(notify);
}

void RadioButton::selectInGroup(bool notify)
{
    selected = true;

    if (auto* parent = getParentComponent())
        for (auto* child : parent->getChildren())
            if (auto* sibling = dynamic_cast<RadioButton*>(child))
                if (sibling != this && sibling->groupId == groupId && sibling->selected)
                    sibling->deselect();

    repaint();

    // Siblings are cleared before this call, so listeners see the group settled; nothing may
    // follow it, as a listener may delete the button.
    if (notify)
        listeners.call(*this, [this](Listener& l) { l.radioButtonSelected(this, groupId, buttonId); });
}

void RadioButton::deselect()
{
    if (!selected)
        return;

    selected = false;
    repaint();
}

void RadioButton::buttonClicked()
{
    setSelected(true);
}

bool RadioButton::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    setSelected(true);
    return true;
}

} // namespace mivo
