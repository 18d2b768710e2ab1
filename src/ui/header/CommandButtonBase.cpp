/*
 * Turns pointer and keyboard events into a command. A press records which pointer made it, the
 * matching release clears that record and runs execute() if it landed inside the content area, and
 * Return runs execute() directly. Hover, press and focus flags are only stored here and trigger
 * repaints; drawing them is left to subclasses.
 */
#include "ui/header/CommandButtonBase.h"

#include "core/document/UICommandHandler.h"
#include "widgets/lookandfeel/StyleColours.h"

CommandButtonBase::CommandButtonBase()
{
    setWantsKeyboardFocus(true);
}

void CommandButtonBase::execute()
{
    if (auto* handler = getUICommandHandler())
        handler->handleCommand(getId(), 0);
}

void CommandButtonBase::setInsets(int top, int right, int bottom, int left)
{
    insetTop = top;
    insetRight = right;
    insetBottom = bottom;
    insetLeft = left;
    repaint();
}

juce::Rectangle<int> CommandButtonBase::getContentBounds() const
{
    auto area = getLocalBounds();
    // Each inset is limited to the space still left, so the area never gets a negative size. With
    // a width of 20, left 15 and right 10, the left takes 15, the right takes the remaining 5, and
    // the area is empty.
    area.removeFromLeft(std::min(insetLeft, area.getWidth()));
    area.removeFromRight(std::min(insetRight, area.getWidth()));
    area.removeFromTop(std::min(insetTop, area.getHeight()));
    area.removeFromBottom(std::min(insetBottom, area.getHeight()));
    return area;
}

bool CommandButtonBase::shouldDrawFocus() const
{
    return focusedByKeyboard && isEnabled() && hasKeyboardFocus(true);
}

void CommandButtonBase::drawFocusBackground(juce::Graphics& g) const
{
    g.setColour(getStyleColour(2));
    g.fillRect(getLocalBounds());
}

void CommandButtonBase::mouseEnter(const juce::MouseEvent& e)
{
    if (!e.source.canHover())
        return;

    hover = true;
    repaint();
}

void CommandButtonBase::mouseExit(const juce::MouseEvent& e)
{
    if (!e.source.canHover())
        return;

    hover = false;
    repaint();
}

void CommandButtonBase::mouseDown(const juce::MouseEvent& e)
{
    pressBy(e.source.getIndex());
}

void CommandButtonBase::mouseUp(const juce::MouseEvent& e)
{
    releaseBy(e.source.getIndex(), e.getPosition());
}

void CommandButtonBase::pressBy(int sourceIndex)
{
    if (pressingSource != -1)
        return;

    pressingSource = sourceIndex;
    pressed = true;
    repaint();
}

void CommandButtonBase::releaseBy(int sourceIndex, juce::Point<int> at)
{
    // A second pointer lifted during a press is ignored, because pressBy() did not record it.
    if (sourceIndex != pressingSource)
        return;

    pressingSource = -1;
    pressed = false;
    repaint();

    // The press is cleared before this, so the command finds the button already released; letting
    // go outside the content area cancels it.
    if (getContentBounds().contains(at))
        execute();
}

bool CommandButtonBase::keyPressed(const juce::KeyPress& key)
{
    if (!isEnabled() || key.getKeyCode() != juce::KeyPress::returnKey)
        return false;

    execute();
    return true;
}

void CommandButtonBase::focusGained(FocusChangeType cause)
{
    focusedByKeyboard = cause == focusChangedByTabKey;
    repaint();
}

void CommandButtonBase::focusLost(FocusChangeType)
{
    // The Tab flag stays set, since shouldDrawFocus() also asks for the actual focus.
    repaint();
}
