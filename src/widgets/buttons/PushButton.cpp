/*
 * Forwards the three Button hooks to the listeners through ButtonListeners, which calls nobody
 * further once the button is gone.
 */
#include "widgets/buttons/PushButton.h"

namespace mivo
{

void PushButton::buttonPressed()
{
    listeners.call(*this, [this](Listener& l) { l.pushButtonDown(this); });
}

void PushButton::buttonClicked()
{
    listeners.call(*this, [this](Listener& l) { l.pushButtonClicked(this); });
}

void PushButton::buttonReleased()
{
    listeners.call(*this, [this](Listener& l) { l.pushButtonUp(this); });
}

} // namespace mivo
