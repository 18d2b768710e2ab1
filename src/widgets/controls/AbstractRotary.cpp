/*
 * Supplies the knob geometry, drag mode and focus state that the base class and painting
 * subclasses ask for, and passes gesture calls on to the rotary listeners. The knob bounds serve
 * both the hit test and the mapping from position to proportion; the hit margin affects only the
 * former.
 */
#include "widgets/controls/AbstractRotary.h"

AbstractRotary::AbstractRotary(const LexicalConverter<double>* converterToUse) : SingleValueControl(converterToUse, 0)
{
}

void AbstractRotary::setHitMargin(int margin)
{
    if (margin == hitMargin)
        return;

    hitMargin = margin;
    repaint();
}

void AbstractRotary::setKnobBounds(juce::Rectangle<int> bounds)
{
    if (bounds == knobBounds)
        return;

    knobBounds = bounds;

    if (isKnobPainted())
        repaint();
}

void AbstractRotary::setStyleFlags(int flags)
{
    styleFlags = flags;
    repaint();
}

bool AbstractRotary::shouldDrawFocus() const
{
    return focusFromKeyboard && isEnabled() && hasKeyboardFocus(false);
}

bool AbstractRotary::hitTestKnob(juce::Point<int> point) const
{
    if (!isKnobPainted())
        return false;

    const auto m = hitMargin;
    const auto left = knobBounds.getX() - m;
    const auto top = knobBounds.getY() - m;
    // The right and bottom edges are excluded: a knob at x = 10, 40 wide, with a margin of 3 is
    // hit from x = 7 to 52.
    return left <= point.x && point.x < left + std::max(knobBounds.getWidth() + 2 * m, 0) && top <= point.y &&
           point.y < top + std::max(knobBounds.getHeight() + 2 * m, 0);
}

bool AbstractRotary::pressHitsKnob(const juce::MouseEvent& e) const
{
    return hitTestKnob(e.getPosition());
}

double AbstractRotary::proportionAt(juce::Point<int> at) const
{
    // A knob of no extent (a squeezed slider pressed within its hit margin)
    // would divide by zero and set a NaN value: it maps every point to its start.
    if (getOrientation() == 1)
        return knobBounds.getWidth() > 0
                   ? (at.x - knobBounds.getX()) / static_cast<double>(knobBounds.getWidth())
                   : 0.0;

    // The positions are integers, so the cast is needed: 10 pixels down a knob 40 high gives 1 -
    // 0.25 = 0.75, where integer division would give 1.
    return knobBounds.getHeight() > 0
               ? 1.0 - (at.y - knobBounds.getY()) / static_cast<double>(knobBounds.getHeight())
               : 0.0;
}

void AbstractRotary::focusGained(FocusChangeType cause)
{
    // The cause is known only at this moment, so it is kept for shouldDrawFocus. focusLost need
    // not clear it, because shouldDrawFocus also checks that the focus is still here.
    focusFromKeyboard = cause == focusChangedByTabKey;
    repaint();
}

void AbstractRotary::focusLost(FocusChangeType)
{
    repaint();
}

void AbstractRotary::sendDragStarted()
{
    listeners.call([this](Listener& l) { l.rotaryDragStarted(this); });
}

void AbstractRotary::sendValueChanged(double newValue)
{
    listeners.call([this, newValue](Listener& l) { l.rotaryValueChanged(this, newValue); });
}

void AbstractRotary::sendDragEnded()
{
    listeners.call([this](Listener& l) { l.rotaryDragEnded(this); });
}
