/*
 * Adapts JUCE's dialog window in its constructor and two overrides: one changes its desktop style
 * flags, the other its close button.
 */
#include "widgets/lookandfeel/RYNModalDialogWindow.h"

RYNModalDialogWindow::RYNModalDialogWindow(const juce::String& title, juce::Colour background,
                                           bool escapeKeyCloses,
                                           std::shared_ptr<ModalDialogCallback> callbackToKeep)
    : juce::DialogWindow(title, background, escapeKeyCloses, true), callback(std::move(callbackToKeep))
{
    setUsingNativeTitleBar(true);
}

int RYNModalDialogWindow::getDesktopWindowStyleFlags() const
{
    // Clears just the task bar bit; the base class's other flags stay.
    return juce::DialogWindow::getDesktopWindowStyleFlags() & ~juce::ComponentPeer::windowAppearsOnTaskbar;
}

void RYNModalDialogWindow::closeButtonPressed()
{
    setVisible(false);
}
