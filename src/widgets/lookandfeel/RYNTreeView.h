#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/**
    The base of every tree of the program. It paints its own background and
    repaints when the keyboard focus enters or leaves it, so that its items,
    which draw their selection differently with and without focus, follow at
    once. Moves of the focus within the tree repaint nothing. Message thread.
*/
class RYNTreeView : public juce::TreeView, public juce::FocusChangeListener
{
public:
    RYNTreeView();
    ~RYNTreeView() override;

    /** Whether the tree or one of its children had the focus at the last focus change. */
    bool isFocused() const noexcept { return focused; }

    void globalFocusChanged(juce::Component* focusedComponent) override;
    void paint(juce::Graphics&) override;

private:
    bool focused = false;
};
