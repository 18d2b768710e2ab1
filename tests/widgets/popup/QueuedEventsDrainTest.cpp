// The window system's own types come before JUCE's headers, so this file compiles alone, and after
// GoogleTest's, whose names its macros would take.
#include <gtest/gtest.h>

#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include <juce_gui_basics/juce_gui_basics.h>

#include "GuiFixture.h"

#include "widgets/popup/QueuedEventsDrain.h"

namespace
{

/** A key press for the window, put at the head of the client library's queue as if read ahead. */
void queueKeyPress(juce::ComponentPeer& peer, KeySym symbol)
{
    auto* display = juce::XWindowSystem::getInstance()->getDisplay();
    auto* x11 = juce::X11Symbols::getInstance();
    XEvent event{};
    event.xkey.type = 2; // KeyPress, whose macro JUCE's headers take away
    event.xkey.display = display;
    event.xkey.window = (::Window)peer.getNativeHandle();
    event.xkey.root = x11->xDefaultRootWindow(display);
    event.xkey.same_screen = True;
    event.xkey.keycode = x11->xKeysymToKeycode(display, symbol);
    juce::XWindowSystemUtilities::ScopedXLock lock;
    XPutBackEvent(display, &event);
}

} // namespace

using QueuedEventsDrainWindow = WindowFixture;

TEST_F(QueuedEventsDrainWindow, AKeyAlreadyReadAheadReachesTheFocusedEditorInOrderAtOnce)
{
    juce::Component window;
    juce::TextEditor editor;
    window.setSize(200, 40);
    editor.setBounds(5, 5, 190, 30);
    window.addAndMakeVisible(editor);
    window.addToDesktop(0);
    window.setVisible(true);
    ASSERT_TRUE(loop.runUntil(
        [&]
        {
            editor.grabKeyboardFocus();
            return editor.hasKeyboardFocus(false);
        },
        5000));
    auto* peer = window.getPeer();
    ASSERT_NE(peer, nullptr);
    QueuedEventsDrain::drainNow(); // whatever the window's own start left queued

    // Put back in reverse: the queue's head is the last one put back.
    queueKeyPress(*peer, XK_b);
    queueKeyPress(*peer, XK_a);
    EXPECT_TRUE(QueuedEventsDrain::drainNow());
    EXPECT_EQ(editor.getText(), "ab");
    EXPECT_FALSE(QueuedEventsDrain::drainNow()) << "nothing left queued";
    window.removeFromDesktop();
}
