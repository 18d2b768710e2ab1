#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    Learns which button closed an alert. Implementations are small classes that
    hold what they need to carry on.
*/
class PopupAlertDialogCallback
{
public:
    virtual ~PopupAlertDialogCallback() = default;

    /** The result of the button that closed the alert; message thread. */
    virtual void callback(int result) = 0;
};

/**
    Shows message in an asynchronous message box titled with the product name,
    with one "OK" button (result 0), and returns at once. icon is JUCE's alert
    icon type as a number: 0 none, 1 question, 2 warning, 3 information.

    The alert takes ownership of callback (may be null) and deletes it once the
    box has closed. The callback runs only when component (the component the
    alert belongs to, may be null) still exists then: without a component, or
    with one deleted meanwhile, there is no one left to tell. Message thread.
*/
void showAlertMessage(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                      juce::Component* component);
