/*
 * Maps mouse positions on a bar to proportions of its length and passes the base class's gesture
 * calls on to the range listeners. The bar bounds serve both the hit test and the mapping, while
 * the margins widen only the hit test.
 */
#include "widgets/controls/AbstractRange.h"

AbstractRange::AbstractRange(const LexicalConverter<double>* converterToUse) : SingleValueControl(converterToUse, 1)
{
}

void AbstractRange::setBarBounds(juce::Rectangle<float> bounds)
{
    if (bounds == barBounds)
        return;

    barBounds = bounds;

    if (isKnobPainted())
        repaint();
}

void AbstractRange::setHitMargins(float horizontal, float vertical)
{
    horizontalHitMargin = horizontal;
    verticalHitMargin = vertical;
}

bool AbstractRange::hitTestKnob(juce::Point<float> point) const
{
    if (!isKnobPainted())
        return false;

    const auto mx = horizontalHitMargin;
    const auto my = verticalHitMargin;
    const auto left = barBounds.getX() - mx;
    const auto top = barBounds.getY() - my;
    // The far edges are excluded: a bar at x = 10, 100 wide, with a margin of 5 is hit for 5 <= x
    // < 115. Negative margins shrink the area, at most to nothing.
    return left <= point.x && point.x < left + std::max(barBounds.getWidth() + 2.0f * mx, 0.0f) &&
           top <= point.y && point.y < top + std::max(barBounds.getHeight() + 2.0f * my, 0.0f);
}

bool AbstractRange::pressHitsKnob(const juce::MouseEvent& e) const
{
    return hitTestKnob(e.position);
}

double AbstractRange::proportionAt(juce::Point<int> at) const
{
    // A bar of no extent would divide by zero and store a NaN: it maps every point to its start.
    if (getOrientation() == 1)
        return barBounds.getWidth() > 0.0f ? (at.x - barBounds.getX()) / barBounds.getWidth() : 0.0;

    // Turned over because y grows downwards: on a bar from y = 20 to 100, y = 40 gives 1 - 20 / 80
    // = 0.75. Neither axis is clamped, so a point in the hit margin can give a result below 0 or
    // above 1.
    return barBounds.getHeight() > 0.0f ? 1.0 - (at.y - barBounds.getY()) / barBounds.getHeight() : 0.0;
}

void AbstractRange::sendDragStarted()
{
    listeners.call([this](Listener& l) { l.rangeDragStarted(this); });
}

void AbstractRange::sendValueChanged(double newValue)
{
    listeners.call([this, newValue](Listener& l) { l.rangeValueChanged(this, newValue); });
}

void AbstractRange::sendDragEnded()
{
    listeners.call([this](Listener& l) { l.rangeDragEnded(this); });
}
