#pragma once

#include "widgets/buttons/ButtonListeners.h"
#include "widgets/buttons/Button.h"

namespace mivo
{

/** An on/off button; with auto-toggle (the default) a click inverts it. */
class ToggleButton : public Button
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void toggleButtonClicked(ToggleButton*) {}
        virtual void toggleStateChanged(ToggleButton*, bool /*on*/) {}
    };

    ToggleButton() = default;

    /** Stores and repaints when the value changes, telling the listeners when asked; nothing otherwise. */
    void setToggleState(bool on, bool notify);
    bool getToggleState() const noexcept { return isOn; }

    /** Off: a click only tells toggleButtonClicked and leaves the state to the owner. */
    void setAutoToggle(bool shouldAutoToggle) noexcept { autoToggle = shouldAutoToggle; }

    void addListener(Listener* listener) { listeners.add(listener); }
    void removeListener(Listener* listener) { listeners.remove(listener); }

protected:
    void buttonClicked() override;

private:
    bool autoToggle = true;
    bool isOn = false;
    ButtonListeners<Listener> listeners;
};

} // namespace mivo
