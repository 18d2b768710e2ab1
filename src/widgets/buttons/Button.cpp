/*
 * Turns JUCE mouse, key and focus events into a visual state and calls to the subclass hooks. The
 * mouse handlers unpack each event and pass it to pointerDown, pointerDrag or pointerUp, which ask
 * the source filter first and then set the state. A hook may destroy the object, so members are
 * read again only after a SafePointer check.
 */
#include "widgets/buttons/Button.h"

#include "widgets/lookandfeel/StyleColours.h"

namespace mivo
{

Button::Button()
{
    mouseFilter.reset();
    setWantsKeyboardFocus(true);
}

bool Button::shouldDrawFocus() const
{
    return showFocus && isEnabled() && hasKeyboardFocus(true);
}

void Button::paintFocusBackground(juce::Graphics& g)
{
    g.setColour(getStyleColour(2));
    g.fillRect(getLocalBounds());
}

bool Button::isInClickArea(juce::Point<int>)
{
    return true;
}

void Button::setVisualState(int state)
{
    if (visualState == state)
        return;

    visualState = state;
    repaint();
}

bool Button::isOver(juce::Point<int> localPoint)
{
    return getLocalBounds().contains(localPoint) && isInClickArea(localPoint) &&
           !isCurrentlyBlockedByAnotherModalComponent();
}

// A held left button gives pressed even with the pointer outside, so dragging off keeps the
// pressed look: stateFor(true, false) is pressed, stateFor(false, false) is normal.
int Button::stateFor(bool down, bool isPointOver) const
{
    if (isEnabled() && down && !isCurrentlyBlockedByAnotherModalComponent())
        return pressed;

    return isEnabled() && isPointOver ? over : normal;
}

void Button::mouseMove(const juce::MouseEvent& e)
{
    setVisualState(isEnabled() && isOver(e.getPosition()) ? over : normal);
}

void Button::mouseEnter(const juce::MouseEvent& e)
{
    mouseMove(e);
}

void Button::mouseExit(const juce::MouseEvent&)
{
    setVisualState(normal);
}

void Button::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void Button::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void Button::mouseUp(const juce::MouseEvent& e)
{
    pointerUp(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void Button::pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    // The source is claimed before the other checks, so even a refused press, such as a right
    // click, keeps other pointers out until its release.
    if (!mouseFilter.beginPress(sourceIndex))
        return;

    if (!isEnabled() || !leftButton || !isOver(position))
        return;

    setVisualState(pressed);

    const SafePointer<Button> self(this);
    buttonPressed();

    // Worked out afresh because the hook may have disabled the button or opened a modal component.
    if (self != nullptr)
        setVisualState(stateFor(true, true));
}

void Button::pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    if (!mouseFilter.isTracked(sourceIndex))
        return;

    setVisualState(stateFor(leftButton, isOver(position)));
}

void Button::pointerUp(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    // The press ends before any hook runs, so an early return or a deleted button leaves no
    // pointer tracked.
    if (!mouseFilter.endPress(sourceIndex))
        return;

    // JUCE still reports the released button in a mouseUp event, so this tests which button was
    // let go.
    if (!isEnabled() || !leftButton)
        return;

    const SafePointer<Button> self(this);

    if ((visualState == over || visualState == pressed) && isOver(position))
        buttonClicked();

    if (self == nullptr)
        return;

    buttonReleased();

    if (self != nullptr)
        setVisualState(isEnabled() && isOver(position) ? over : normal);
}

void Button::enablementChanged()
{
    repaint();
}

bool Button::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    buttonClicked();
    return true;
}

void Button::focusGained(FocusChangeType cause)
{
    // Focus gained by a click or from code clears the flag, so only keyboard navigation shows the
    // highlight.
    showFocus = cause == focusChangedByTabKey;
    repaint();
}

void Button::focusLost(FocusChangeType)
{
    repaint();
}

} // namespace mivo
