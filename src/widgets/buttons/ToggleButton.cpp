/*
 * Reports a click to the listeners first and then, with auto-toggle on, inverts the state and
 * reports that too.
 */
#include "widgets/buttons/ToggleButton.h"

namespace mivo
{

void ToggleButton::setToggleState(bool on, bool notify)
{
    if (on == isOn)
        return;

    isOn = on;
    repaint();

    if (notify)
        listeners.call(*this, [this, on](Listener& l) { l.toggleStateChanged(this, on); });
}

void ToggleButton::buttonClicked()
{
    // A listener may delete the button, so autoToggle is read only after this pointer is checked.
    const SafePointer<Component> self(this);
    listeners.call(*this, [this](Listener& l) { l.toggleButtonClicked(this); });

    if (self != nullptr && autoToggle)
        setToggleState(!isOn, true);
}

} // namespace mivo
