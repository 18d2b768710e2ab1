#pragma once

#include "widgets/lookandfeel/ModalDialogCallback.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

/**
    Shows content in a modal dialog window, in the dark dialog background and
    scaled by uiScale, centred over the active top-level window (over the main
    display when there is none), and returns at once.

    The window takes ownership of content (never null) and deletes it, with
    itself, once its modal state ends; the callback, when given, then learns
    whether the dialog was confirmed. escapeKeyCloses lets Escape close it with
    result 0; titleBarButtons are juce::DocumentWindow::TitleBarButtons flags
    (callers pass closeButton only), placed on the right. owner is the page
    that opens the dialog; it does not decide the placement. The two flags
    after escapeKeyCloses have no effect. Message thread.
*/
void showModalDialog(const juce::String& title, juce::Component* content, juce::Component* owner,
                     double uiScale, std::shared_ptr<ModalDialogCallback> callback, bool escapeKeyCloses,
                     bool, bool, int titleBarButtons);
