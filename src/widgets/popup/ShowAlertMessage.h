#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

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

/** Several callbacks answered by one alert: each hears the result, in the order added. */
class CompositePopupAlertDialogCallback : public PopupAlertDialogCallback
{
public:
    /** Appends a callback (not null), owned from now on. */
    void add(std::unique_ptr<PopupAlertDialogCallback> callback);

    void callback(int result) override;

private:
    std::vector<std::unique_ptr<PopupAlertDialogCallback>> callbacks;
};

/*
    The program's message boxes. Each shows an asynchronous alert titled with the
    product name and returns at once; icon is JUCE's alert icon type as a number
    (0 none, 1 question, 2 warning, 3 information). Return presses the first
    button; Escape presses the one whose result is 0.

    The alert takes ownership of callback (may be null) and deletes it exactly
    once, after the box has closed. component is the component the question is
    about (may be null): when one was given and it has been deleted before the
    user answers, nobody is left to carry on and the callback is deleted without
    running; otherwise it runs with the result first. Message thread.
*/

/** One "OK" button (result 0). */
void showAlertMessage(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                      juce::Component* component);

/** "OK" (1) and "Cancel" (0). */
void showOkCancelAlert(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                       juce::Component* component);

/** "Yes" (1) and "No" (0). */
void showYesNoAlert(int icon, const juce::String& message, PopupAlertDialogCallback* callback,
                    juce::Component* component);

/** The first button (1), the second (2) and the third (0). */
void showYesNoCancelAlert(int icon, const juce::String& message, const juce::String& firstButton,
                          const juce::String& secondButton, const juce::String& thirdButton,
                          PopupAlertDialogCallback* callback, juce::Component* component);
