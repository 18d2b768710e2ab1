/*
 * Reads clamp the stored zoom and offset to their limits, and a zoom drag works on those clamped
 * readings.
 */
#include "widgets/viewrange/ViewRange.h"

#include <algorithm>
#include <cmath>

double ViewRange::getZoom() const noexcept
{
    if (zoomMin >= zoomMax)
        return zoomMax;

    return std::clamp(zoom, zoomMin, zoomMax);
}

double ViewRange::getOffset() const noexcept
{
    if (offsetMin >= offsetMax)
        return offsetMin;

    return std::clamp(offset, offsetMin, offsetMax);
}

void ViewRange::setZoom(double value) noexcept
{
    if (value > 0.0)
        zoom = value;
}

void ViewRange::ZoomDrag::begin(int pos, int cross) noexcept
{
    startCross = cross;
    startZoom = range.getZoom();
    contentUnderPointer = range.getOffset() + pos / startZoom;
}

void ViewRange::ZoomDrag::drag(int pos, int cross) noexcept
{
    // With the default base and divisor, 100 pixels across give 1.5^2 = 2.25 times the starting
    // zoom.
    const auto zoom = startZoom * std::pow(base, (cross - startCross) / divisor);

    if (zoom > 0.0)
        range.setZoom(zoom);

    // The zoom is read back because the limits may have clamped it.
    range.setOffset(contentUnderPointer - pos / range.getZoom());
    // Re-taken after clamping, so that a drag that hit a limit goes on from where the view stopped.
    contentUnderPointer = range.getOffset() + pos / range.getZoom();
}
