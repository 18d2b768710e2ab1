#pragma once

/**
    The zoom and scroll state of one axis of a sequencer editor: a zoom (pixels
    per content unit) and an offset (content units scrolled), each read back
    clamped to its limits while the stored values stay as they were set, so
    that moving a limit never loses where the user was. A plain value; the
    thread of its owner.
*/
class ViewRange
{
public:
    /** The zoom between the limits; the maximum when the limits are crossed or equal. */
    double getZoom() const noexcept;
    /** The offset between the limits; the minimum when the limits are crossed or equal. */
    double getOffset() const noexcept;

    double getZoomMin() const noexcept { return zoomMin; }
    double getZoomMax() const noexcept { return zoomMax; }
    double getOffsetMin() const noexcept { return offsetMin; }
    double getOffsetMax() const noexcept { return offsetMax; }

    void setZoomMin(double value) noexcept { zoomMin = value; }
    void setZoomMax(double value) noexcept { zoomMax = value; }
    void setOffsetMax(double value) noexcept { offsetMax = value; }
    void setOffset(double value) noexcept { offset = value; }

    /** Only a zoom above 0 is stored; anything else is ignored. */
    void setZoom(double value) noexcept;

    /**
        Zooming by dragging across the axis while the content under the
        pointer follows the pointer along it: every divisor pixels across
        multiply the zoom by base. Borrows the range, which must outlive it.
    */
    class ZoomDrag
    {
    public:
        explicit ZoomDrag(ViewRange& range, double base = 1.5, double divisor = 50.0) noexcept
            : range(range), base(base), divisor(divisor)
        {
        }

        /** pos along the axis, cross across it, in pixels. */
        void begin(int pos, int cross) noexcept;
        void drag(int pos, int cross) noexcept;

    private:
        ViewRange& range;
        double base;
        double divisor;
        int startCross = 0;
        double startZoom = 1.0;
        double contentUnderPointer = 0.0;
    };

private:
    double zoomMin = 1.0;
    double zoomMax = 100.0;
    double zoom = 1.0;
    double offsetMin = 0.0;
    double offsetMax = 100.0;
    double offset = 0.0;
};
