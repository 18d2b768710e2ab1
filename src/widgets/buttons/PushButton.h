#pragma once

#include "widgets/buttons/ButtonListeners.h"
#include "widgets/buttons/Button.h"

namespace mivo
{

/** A momentary button: it tells its listeners of the press, the click and the release. */
class PushButton : public Button
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void pushButtonDown(PushButton*) {}
        virtual void pushButtonUp(PushButton*) {}
        virtual void pushButtonClicked(PushButton*) {}
    };

    PushButton() = default;

    /** Appends, duplicates allowed; safe during a notification (first called by the next one). */
    void addListener(Listener* listener) { listeners.add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void removeListener(Listener* listener) { listeners.remove(listener); }

protected:
    void buttonPressed() override;
    void buttonClicked() override;
    void buttonReleased() override;

private:
    ButtonListeners<Listener> listeners;
};

} // namespace mivo
