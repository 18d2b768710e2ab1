#pragma once

#include "foundation/notification/Broadcaster.h"

/**
    The observable model of one zoomable, scrollable axis: a zoom factor in
    content units per pixel, kept between a minimum and a maximum fixed at
    construction, and a scroll offset in pixels that never goes below zero.
    The content shown at pixel p of the view is (p + offset) * zoom.

    Each setter broadcasts after the change when asked, whether or not the
    value changed. Message thread.
*/
class ZoomScroll : public Broadcaster
{
public:
    /** Starts at the minimum zoom and offset 0. */
    ZoomScroll(double minimumZoom, double maximumZoom) noexcept;

    double getOffset() const noexcept { return offset; }
    double getZoom() const noexcept { return zoom; }
    double getMinimumZoom() const noexcept { return minimumZoom; }
    double getMaximumZoom() const noexcept { return maximumZoom; }

    /** A value not above 0 stores 0. */
    void setOffset(double newOffset, bool notify);

    /** Clamped to the limits; the offset stays. */
    void setZoom(double newZoom, bool notify);

    /**
        Changes the zoom keeping the content under pixel anchor where it is,
        unless that would scroll before the start: the view is then pinned at
        offset 0.
    */
    void setZoomAround(double newZoom, double anchor, bool notify);

private:
    double clampZoom(double value) const noexcept;

    double minimumZoom;
    double maximumZoom;
    double offset = 0.0;
    double zoom;
};
