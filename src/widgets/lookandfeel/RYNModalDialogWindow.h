#pragma once

#include "widgets/lookandfeel/ModalDialogCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    The window of every modal dialog: a dialog window with the native title
    bar that never shows in the task bar and whose close button hides it,
    which ends its modal state with result 0. It keeps the dialog's callback
    alive for as long as it exists. Made by showModalDialog; message thread.
*/
class RYNModalDialogWindow : public juce::DialogWindow
{
public:
    RYNModalDialogWindow(const juce::String& title, juce::Colour background, bool escapeKeyCloses,
                         std::shared_ptr<ModalDialogCallback> callback);

    /** The callback given at construction; may be null. */
    const std::shared_ptr<ModalDialogCallback>& getCallback() const noexcept { return callback; }

    int getDesktopWindowStyleFlags() const override;
    void closeButtonPressed() override;

private:
    std::shared_ptr<ModalDialogCallback> callback;

    JUCE_DECLARE_NON_COPYABLE(RYNModalDialogWindow)
};
