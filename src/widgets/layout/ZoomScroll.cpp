/*
 * Keeps the zoom and pixel offset of one axis and broadcasts changes on request.
 */
#include "widgets/layout/ZoomScroll.h"

#include <algorithm>

ZoomScroll::ZoomScroll(double minimumZoomToUse, double maximumZoomToUse) noexcept
    : minimumZoom(minimumZoomToUse), maximumZoom(maximumZoomToUse), zoom(minimumZoomToUse)
{
}

double ZoomScroll::clampZoom(double value) const noexcept
{
    return std::max(minimumZoom, std::min(value, maximumZoom));
}

void ZoomScroll::setOffset(double newOffset, bool notify)
{
    offset = newOffset > 0.0 ? newOffset : 0.0;

    if (notify)
        broadcast();
}

void ZoomScroll::setZoom(double newZoom, bool notify)
{
    zoom = clampZoom(newZoom);

    if (notify)
        broadcast();
}

void ZoomScroll::setZoomAround(double newZoom, double anchor, bool notify)
{
    const auto oldZoom = zoom;
    const auto oldOffset = offset;

    zoom = clampZoom(newZoom);
    // Uses the clamped zoom, so the anchor holds at the limits too. Offset 100, zoom 2 and anchor
    // 50 show content 300; zoom 1 gives 150 * 2 / 1 - 50 = 250, and (50 + 250) * 1 is 300 again.
    offset = std::max(0.0, (anchor + oldOffset) * oldZoom / zoom - anchor);

    if (notify)
        broadcast();
}
