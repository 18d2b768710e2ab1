#pragma once

#include "ui/header/Widget.h"

/**
    The press, hover and focus logic of the header's command buttons. A
    button follows one pointer at a time; any mouse button presses it, and
    releasing inside the content area (the bounds less the insets) or pressing
    Return while it is enabled runs its command, by default the UI command
    whose number is the instance id. The focus background shows only when
    the focus came by Tab. Message thread.
*/
class CommandButtonBase : public Widget, public UsesUICommandHandler, public juce::SettableTooltipClient
{
public:
    CommandButtonBase();

    /** Runs the button's command. */
    virtual void execute();

    void setInsets(int top, int right, int bottom, int left);

    bool isHovering() const noexcept { return hover; }
    bool isPressed() const noexcept { return pressed; }
    juce::Rectangle<int> getContentBounds() const;
    bool shouldDrawFocus() const;
    void drawFocusBackground(juce::Graphics&) const;

    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;

protected:
    /** A press and a release by the pointer with that source index, as the mouse events give them. */
    void pressBy(int sourceIndex);
    void releaseBy(int sourceIndex, juce::Point<int> at);

private:
    bool hover = false;
    bool pressed = false;
    int pressingSource = -1;
    int insetLeft = 0, insetRight = 0, insetTop = 0, insetBottom = 0;
    bool focusedByKeyboard = false;
};
