#pragma once

#include "foundation/notification/ListenerList.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace mivo
{

/**
    A button's listener list for notifications a listener may answer by
    deleting the button (a click that closes the panel holding it). The list
    itself must outlive its notification, so the button shares it with each
    running notification, which calls nobody after the button has gone.
    Message thread.
*/
template <typename Listener>
class ButtonListeners
{
public:
    /** Appends, duplicates allowed; safe during a notification (first called by the next one). */
    void add(Listener* listener) { list->add(listener); }
    /** Removes every entry of the listener; safe during a notification. */
    void remove(Listener* listener) { list->remove(listener); }

    /** Calls function(listener) for each listener while the button lives. */
    template <typename Function>
    void call(juce::Component& button, Function&& function)
    {
        const auto running = list;
        const juce::Component::SafePointer<juce::Component> alive(&button);

        running->call(
            [&](Listener& listener)
            {
                if (alive != nullptr)
                    function(listener);
            });
    }

private:
    std::shared_ptr<ListenerList<Listener>> list = std::make_shared<ListenerList<Listener>>();
};

} // namespace mivo
