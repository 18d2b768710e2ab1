/*
 * Shows points as discs on a pad and lets the mouse drag them. Points are stored as values in the
 * x and y ranges, never as pixels; getPointPosition maps them into the inner area for painting and
 * hit testing, and moveToPixel maps the mouse back. Range changes and drags both pass through
 * setPoint, which snaps, stores, repaints and notifies. A gesture runs through pointerDown,
 * pointerDrag and pointerUp, which share draggedIndex and the filter that decides which mouse
 * source counts.
 */
#include "widgets/controls/XyPadComponent.h"

#include "foundation/text/NumericHelpers.h"

#include <algorithm>

XyPadComponent::XyPadComponent(int count) : points((size_t)std::max(0, count), {0.0, 0.0})
{
    pointer.reset();
    updateInnerArea();
}

void XyPadComponent::setStyle(juce::Colour outline, juce::Colour background, juce::Colour point, float radius)
{
    outlineColour = outline;
    backgroundColour = background;
    pointColour = point;
    pointRadius = radius;
    // The inner area's margin depends on the radius, so it must be worked out again before
    // painting.
    updateInnerArea();
    repaint();
}

void XyPadComponent::setXRange(double minimum, double maximum, double interval, bool notify)
{
    xRange = {minimum, maximum, interval};

    if (!points.empty())
        setPoint(0, points[0].first, points[0].second, notify);
}

void XyPadComponent::setYRange(double minimum, double maximum, double interval, bool notify)
{
    yRange = {minimum, maximum, interval};

    if (!points.empty())
        setPoint(0, points[0].first, points[0].second, notify);
}

double XyPadComponent::snapX(double x) const
{
    return snapToInterval(x, xRange.minimum, xRange.maximum, xRange.interval);
}

double XyPadComponent::snapY(double y) const
{
    return snapToInterval(y, yRange.minimum, yRange.maximum, yRange.interval);
}

void XyPadComponent::setPoint(int index, double x, double y, bool notify)
{
    if (index < 0 || index >= (int)points.size())
        return;

    const double snappedX = snapX(x), snappedY = snapY(y);
    auto& point = points[(size_t)index];

    // Compared after snapping, so a drag that stays within one grid step neither repaints nor
    // notifies.
    if (snappedX == point.first && snappedY == point.second)
        return;

    point = {snappedX, snappedY};
    repaint();

    if (notify)
        listeners.call([this, index, snappedX, snappedY](Listener& l)
                       { l.pointMoved(this, index, snappedX, snappedY); });
}

double XyPadComponent::getPointX(int index) const
{
    return index >= 0 && index < (int)points.size() ? points[(size_t)index].first : 0.0;
}

double XyPadComponent::getPointY(int index) const
{
    return index >= 0 && index < (int)points.size() ? points[(size_t)index].second : 0.0;
}

juce::Point<float> XyPadComponent::getPointPosition(int index) const
{
    const auto px = inner.getX() +
                    inner.getWidth() * (float)proportionOf(getPointX(index), xRange.minimum, xRange.maximum);
    // Pixels grow downwards but values upwards, so the minimum lies at the bottom. With an inner
    // area from 5 to 95, a value a quarter up its range lands at 5 + 90 - 22.5 = 72.5.
    const auto py = inner.getY() + inner.getHeight() -
                    inner.getHeight() * (float)proportionOf(getPointY(index), yRange.minimum, yRange.maximum);
    return {px, py};
}

float XyPadComponent::getDistanceToPoint(int index, juce::Point<int> position) const
{
    return getPointPosition(index).getDistanceFrom(position.toFloat());
}

void XyPadComponent::updateInnerArea()
{
    // The margin of one radius and a pixel keeps a disc at the end of a range wholly inside the
    // component.
    const auto edge = pointRadius + 1.0f;
    // At least one pixel is kept because moveToPixel divides by the width and height: a width of 8
    // with radius 4 would otherwise give 0.
    inner = {edge, edge, std::max(1.0f, std::max(0.0f, (float)getWidth() - 2.0f * edge)),
             std::max(1.0f, std::max(0.0f, (float)getHeight() - 2.0f * edge))};
}

int XyPadComponent::hitTestPoint(juce::Point<int> position) const
{
    for (int i = 0; i < (int)points.size(); ++i)
        if (getDistanceToPoint(i, position) <= pointRadius)
            return i;

    return -1;
}

void XyPadComponent::moveToPixel(int index, juce::Point<float> position)
{
    // The inverse of getPointPosition. A mouse outside the inner area gives a proportion below 0
    // or above 1, and setPoint's clamping then leaves the point at the end of its range.
    const double x =
        lerp((double)((position.x - inner.getX()) / inner.getWidth()), xRange.minimum, xRange.maximum);
    const double y =
        lerp(1.0 - (double)((position.y - inner.getY()) / inner.getHeight()), yRange.minimum, yRange.maximum);
    setPoint(index, x, y, true);
}

void XyPadComponent::paint(juce::Graphics& g)
{
    if (!backgroundColour.isTransparent())
        g.fillAll(backgroundColour);

    if (!outlineColour.isTransparent())
    {
        g.setColour(outlineColour);
        g.drawRect(getLocalBounds(), 1);
    }

    g.setColour(pointColour);

    for (int i = 0; i < (int)points.size(); ++i)
    {
        const auto centre = getPointPosition(i);
        g.fillEllipse(centre.x - pointRadius, centre.y - pointRadius, 2.0f * pointRadius, 2.0f * pointRadius);
    }
}

void XyPadComponent::resized()
{
    updateInnerArea();
}

void XyPadComponent::mouseDown(const juce::MouseEvent& e)
{
    pointerDown(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void XyPadComponent::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(e.source.getIndex(), e.getPosition(), e.mods.isLeftButtonDown());
}

void XyPadComponent::mouseUp(const juce::MouseEvent& e)
{
    // On release JUCE still reports the button that was held, so the left-button test works here
    // too.
    pointerUp(e.source.getIndex(), e.mods.isLeftButtonDown());
}

void XyPadComponent::pointerDown(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    // The filter is asked first, so it learns of the press whichever button made it.
    if (!pointer.beginPress(sourceIndex) || !leftButton)
        return;

    draggedIndex = hitTestPoint(position);

    if (points.size() == 1)
    {
        const bool missed = draggedIndex < 0;
        // A lone point is grabbed by a press anywhere; with several, a miss leaves -1 and the drag
        // is ignored.
        draggedIndex = 0;
        listeners.call([this](Listener& l) { l.dragStarted(this, 0); });

        // Moved only after dragStarted, so that the change falls inside the gesture. A press on
        // the disc itself does not move it until the mouse is dragged.
        if (missed)
            moveToPixel(0, position.toFloat());
    }
    else if (draggedIndex >= 0)
    {
        listeners.call([this](Listener& l) { l.dragStarted(this, draggedIndex); });
    }
}

void XyPadComponent::pointerDrag(int sourceIndex, juce::Point<int> position, bool leftButton)
{
    if (!pointer.isTracked(sourceIndex) || !leftButton || draggedIndex < 0)
        return;

    moveToPixel(draggedIndex, position.toFloat());
}

void XyPadComponent::pointerUp(int sourceIndex, bool leftButton)
{
    // As with the press, the filter is told of the release before the button is tested.
    if (!pointer.endPress(sourceIndex) || !leftButton || draggedIndex < 0)
        return;

    // Copied so that all listeners get the same index, even if one of them causes draggedIndex to
    // change.
    const int index = draggedIndex;
    listeners.call([this, index](Listener& l) { l.dragEnded(this, index); });
}
