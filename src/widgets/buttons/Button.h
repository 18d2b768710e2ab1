#pragma once

#include "widgets/buttons/MouseSourceFilter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace mivo
{

/**
    The base of the program's own buttons: the three-state visual model
    (normal, over, pressed), the single-pointer press, Return as a click and
    the focus display. The kinds add listeners and paint.

    A click is a left press over the button and a left release over it by the
    same pointer, whatever happened in between; presses of other pointers are
    ignored while one lasts. The hooks (buttonPressed, buttonClicked,
    buttonReleased) may delete the button: the mouse handlers touch nothing
    afterwards when it has gone. Message thread.
*/
class Button : public juce::Component, public juce::SettableTooltipClient
{
public:
    enum VisualState
    {
        normal = 0,
        over = 1,
        pressed = 2
    };

    Button();

    /** normal, over or pressed, for the kinds' paint. */
    int getVisualState() const noexcept { return visualState; }

    /** The keyboard focus is here (or in a child), it came by Tab and the button is enabled. */
    bool shouldDrawFocus() const;

    /** Fills the local bounds with StyleColour 2: the focus highlight of the kinds. */
    void paintFocusBackground(juce::Graphics&);

    /** Whether a local point may press the button; every point by default. */
    virtual bool isInClickArea(juce::Point<int> localPoint);

    void mouseMove(const juce::MouseEvent&) override;
    void mouseEnter(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void enablementChanged() override;
    bool keyPressed(const juce::KeyPress&) override;
    void focusGained(FocusChangeType) override;
    void focusLost(FocusChangeType) override;

protected:
    /** A left press over the button began. */
    virtual void buttonPressed() {}
    /** A click completed, or Return was pressed. */
    virtual void buttonClicked() {}
    /** The tracked pointer's left release, over the button or not. */
    virtual void buttonReleased() {}

    void setVisualState(int state);

    /** The mouse handlers by source index (juce::MouseInputSource::getIndex), local position and
        whether the left button takes part: mouseDown, mouseDrag and mouseUp forward here.
    */
    void pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton);
    void pointerUp(int sourceIndex, juce::Point<int> position, bool leftButton);

private:
    bool isOver(juce::Point<int> localPoint);
    int stateFor(bool down, bool isPointOver) const;

    int visualState = normal;
    bool showFocus = false;
    MouseSourceFilter mouseFilter;

    JUCE_DECLARE_NON_COPYABLE(Button)
};

} // namespace mivo
