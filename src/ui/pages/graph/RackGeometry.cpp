/*
 * Holds the arithmetic of the graph canvas as free functions without state: conversion between
 * patch and canvas coordinates, the scrollable region, view positions for showing, zooming and
 * panning, and the grid. Patch coordinates may be negative, and canvas ones are the same shifted
 * by canvasOffset. View positions are in zoomed pixels counted from the corner of the scroll
 * region, so an area passes through mapToView before a view position is worked out for it.
 */
#include "ui/pages/graph/RackGeometry.h"

#include "foundation/text/NumericHelpers.h"

#include <cmath>

namespace rack
{

namespace
{

constexpr int positionLimit = 20000;
constexpr int sizeLimit = 4000;
constexpr int gridSpacing = 50;

} // namespace

juce::Point<int> toCanvas(juce::Point<int> patchPoint)
{
    return patchPoint + juce::Point<int>(canvasOffset, canvasOffset);
}

juce::Rectangle<int> toCanvas(juce::Rectangle<int> patchArea)
{
    return patchArea + juce::Point<int>(canvasOffset, canvasOffset);
}

juce::Point<int> toPatch(juce::Point<int> canvasPoint)
{
    return canvasPoint - juce::Point<int>(canvasOffset, canvasOffset);
}

// Limits the stored bounds before shifting them, so extreme values cannot put a box far off the
// canvas. An x of 25000 becomes 20000, a width of 5000 becomes 4000 and a negative width becomes
// 0.
juce::Rectangle<int> boxBoundsFor(juce::Rectangle<int> graphBounds)
{
    const int x = juce::jlimit(-positionLimit, positionLimit, graphBounds.getX());
    const int y = juce::jlimit(-positionLimit, positionLimit, graphBounds.getY());
    const int w = juce::jlimit(0, sizeLimit, graphBounds.getWidth());
    const int h = juce::jlimit(0, sizeLimit, graphBounds.getHeight());
    return toCanvas(juce::Rectangle<int>(x, y, w, h));
}

juce::Rectangle<int> repaintAreaAround(juce::Rectangle<int> bounds)
{
    return {bounds.getX() - repaintMargin, bounds.getY() - repaintMargin,
            juce::jmax(0, bounds.getWidth() + 2 * repaintMargin),
            juce::jmax(0, bounds.getHeight() + 2 * repaintMargin)};
}

juce::Rectangle<int> scrollRegion(juce::Rectangle<int> content, int visibleWidth, int visibleHeight,
                                  double zoom)
{
    // The visible size in canvas units: 800 pixels at zoom 2 show 400.
    const int w = (int)(visibleWidth / zoom);
    const int h = (int)(visibleHeight / zoom);
    if (w < 1 || h < 1)
        return content;
    if (content.isEmpty())
        return {canvasOffset, canvasOffset, w, h};

    // The region spans the content and one view's worth of space from the patch origin, so the
    // origin stays reachable and the region is no smaller than the view, even when all the content
    // lies to one side.
    const int x = juce::jmin(content.getX(), canvasOffset);
    const int y = juce::jmin(content.getY(), canvasOffset);
    const int right = juce::jmax(canvasOffset + w, content.getRight());
    const int bottom = juce::jmax(canvasOffset + h, content.getBottom());
    return {x, y, right - x, bottom - y};
}

juce::Point<int> insertPointBelow(juce::Rectangle<int> created, bool snapToGrid)
{
    juce::Point<int> point(created.getX(), created.getBottom() + 20);
    if (snapToGrid)
        point = {roundToMultiple(point.x, gridSize), roundToMultiple(point.y, gridSize)};
    return point;
}

juce::Point<int> defaultInsertPoint()
{
    return toCanvas(juce::Point<int>(10, 20));
}

juce::Rectangle<int> mapToView(juce::Rectangle<int> canvasArea, juce::Point<int> regionOrigin, double zoom)
{
    const auto area = (canvasArea - regionOrigin).toDouble() * zoom;
    // Rounds outwards so that the mapped area covers the whole original. At zoom 0.5, the span
    // from 3 to 8 becomes 1.5 to 4 and is widened to 1 to 4.
    const int left = (int)std::floor(area.getX());
    const int top = (int)std::floor(area.getY());
    const int right = (int)std::ceil(area.getRight());
    const int bottom = (int)std::ceil(area.getBottom());
    return {left, top, right - left, bottom - top};
}

juce::Point<int> viewPositionShowing(juce::Rectangle<int> mapped, juce::Rectangle<int> view)
{
    // Moves the view by the least amount that brings the area in, and not at all if it is visible.
    // With a view from 100 to 300, an area from 250 to 350 gives 150. The low edge is tested
    // first, so it wins when both edges stick out.
    auto axis = [](int low, int high, int viewStart, int viewLength)
    {
        if (low < viewStart)
            return low;
        if (high > viewStart + viewLength)
            return high - viewLength;
        return viewStart;
    };
    return {axis(mapped.getX(), mapped.getRight(), view.getX(), view.getWidth()),
            axis(mapped.getY(), mapped.getBottom(), view.getY(), view.getHeight())};
}

std::optional<juce::Point<int>> viewPositionCentring(juce::Rectangle<int> mapped, juce::Rectangle<int> view)
{
    // An area that is wholly visible leaves the view alone; one that is only partly visible is
    // centred.
    if (view.contains(mapped))
        return std::nullopt;
    return juce::Point<int>(mapped.getX() - (view.getWidth() - mapped.getWidth()) / 2,
                            mapped.getY() - (view.getHeight() - mapped.getHeight()) / 2);
}

juce::RectangleList<float> gridLines(juce::Rectangle<int> clip)
{
    juce::RectangleList<float> lines;
    const int x = clip.getX() - 2, y = clip.getY() - 2;
    const int w = clip.getWidth() + 4, h = clip.getHeight() + 4;

    auto firstLine = [](int start)
    {
        // The remainder of a negative number is negative in C++, so it is raised by one spacing to
        // round down rather than towards zero: -30 gives -50, and 120 gives 100.
        const int remainder = start % gridSpacing;
        return start - (remainder < 0 ? remainder + gridSpacing : remainder);
    };
    for (int line = firstLine(x); line < x + w; line += gridSpacing)
        lines.addWithoutMerging({(float)(line - 1), (float)y, 1.0f, (float)h});
    // Horizontal lines stop short of every vertical one, so that no pixel is covered twice when the
    // pieces are filled one by one.
    for (int line = firstLine(y); line < y + h; line += gridSpacing)
    {
        int from = x;
        for (int cross = firstLine(x); cross < x + w; cross += gridSpacing)
        {
            if (cross - 1 > from)
                lines.addWithoutMerging({(float)from, (float)(line - 1), (float)(cross - 1 - from), 1.0f});
            // A vertical line fills the pixel column cross - 1, so the next piece starts at cross.
            // Starting from 98, the line at 100 leaves a piece one pixel wide at 98, and the next
            // begins at 100.
            from = juce::jmax(from, cross);
        }
        if (x + w > from)
            lines.addWithoutMerging({(float)from, (float)(line - 1), (float)(x + w - from), 1.0f});
    }
    return lines;
}

double zoomAfterWheel(double zoom, float deltaY, bool reversed)
{
    // Without reversal a positive delta zooms in and a negative one zooms out; a delta of zero
    // counts as positive.
    const double next = (deltaY < 0) == reversed ? zoom + 0.1 : zoom - 0.1;
    return juce::jlimit(0.2, 4.0, next);
}

juce::Point<int> viewPositionAfterZoom(juce::Point<int> view, juce::Point<int> pointer, double z0, double z1)
{
    // Keeps the point under the pointer in place. With the view at 50 and the pointer at 100,
    // going from zoom 1 to 2 gives 50 + 200 - 100 = 150, and the point stays 50 pixels from the
    // view's edge.
    return {view.x + (int)(z1 * pointer.x) - (int)(z0 * pointer.x),
            view.y + (int)(z1 * pointer.y) - (int)(z0 * pointer.y)};
}

juce::Point<int> pointerInRegion(juce::Point<int> canvasPointer, juce::Rectangle<int> content)
{
    // Content that reaches left of or above the origin moves the region's corner there, so that
    // distance is added. With content starting 300 left of the origin, a pointer at patch x 100 is
    // at 400 in the region.
    return {(canvasPointer.x - canvasOffset) - juce::jmin(0, content.getX() - canvasOffset),
            (canvasPointer.y - canvasOffset) - juce::jmin(0, content.getY() - canvasOffset)};
}

juce::Point<int> panViewPosition(juce::Point<int> start, juce::Point<int> dragDistance, double zoom,
                                 juce::Point<int> contentSize, juce::Point<int> viewSize)
{
    auto axis = [zoom](int from, int distance, int content, int view)
    {
        // The view moves against the drag: from 100, a distance of 30 at zoom 2 leads to 40. The
        // result stays between 0 and the last full view, and is 0 when the content is smaller than
        // the view.
        const int position = from - (int)(zoom * distance);
        return position < 0 ? 0 : juce::jmin(position, juce::jmax(0, content - view));
    };
    return {axis(start.x, dragDistance.x, contentSize.x, viewSize.x),
            axis(start.y, dragDistance.y, contentSize.y, viewSize.y)};
}

} // namespace rack
