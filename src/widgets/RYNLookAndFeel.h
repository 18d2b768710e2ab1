#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The program's look-and-feel: one dark style for every standard JUCE widget.
    Its colour table holds the values the standard widgets read (popup menus,
    lists, buttons, labels, text editors, caret, code editor, scroll bars,
    alert windows, combo boxes, trees, tooltips, file lists), taken from the
    style palette of getStyleColour.

    One instance per process, created on first use of getInstance() under a
    global mutex (a request made while it is being built gets null, never a
    second instance); deleted at shutdown. Message thread, apart from the
    guarded creation.
*/
class RYNLookAndFeel : public juce::LookAndFeel_V2, public juce::DeletedAtShutdown
{
public:
    /** The process-wide instance, created on first call. */
    static RYNLookAndFeel* getInstance();

    /** Makes the process-wide instance JUCE's default look-and-feel, unless it
        already is. The processor core calls it once per construction; message
        thread.
    */
    static void makeDefault();

    RYNLookAndFeel();
    ~RYNLookAndFeel() override;

    JUCE_DECLARE_NON_COPYABLE(RYNLookAndFeel)
};
