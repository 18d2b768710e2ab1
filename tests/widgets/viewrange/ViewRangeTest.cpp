/*
 * Checks a zoom and an offset that are stored as set and limited only when read, and a drag helper
 * that changes both from pointer movement. Movement down or up scales the zoom, while movement
 * across shifts the offset by pixels divided by zoom. Each drag call continues from the previous
 * pointer position.
 */
#include "widgets/viewrange/ViewRange.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ViewRange, StartsAtZoomOneAndOffsetZero)
{
    ViewRange range;
    EXPECT_EQ(range.getZoom(), 1.0);
    EXPECT_EQ(range.getOffset(), 0.0);
    EXPECT_EQ(range.getZoomMax(), 100.0);
    EXPECT_EQ(range.getOffsetMax(), 100.0);
}

TEST(ViewRange, ReadsBackClampedWhileKeepingWhatWasSet)
{
    ViewRange range;
    range.setOffset(150.0);
    EXPECT_EQ(range.getOffset(), 100.0);
    // The stored 150 was never cut to 100, so a wider limit brings it back.
    range.setOffsetMax(200.0);
    EXPECT_EQ(range.getOffset(), 150.0);

    range.setOffset(-3.0);
    EXPECT_EQ(range.getOffset(), 0.0);

    range.setZoom(0.25);
    EXPECT_EQ(range.getZoom(), 1.0);
    range.setZoomMin(0.1);
    EXPECT_EQ(range.getZoom(), 0.25);
}

TEST(ViewRange, CrossedLimitsGiveTheZoomMaximumAndTheOffsetMinimum)
{
    ViewRange range;
    range.setOffset(5.0);
    range.setOffsetMax(-2.0);
    EXPECT_EQ(range.getOffset(), 0.0);

    range.setZoomMin(8.0);
    range.setZoomMax(4.0);
    EXPECT_EQ(range.getZoom(), 4.0);
}

TEST(ViewRange, AZoomNotAboveZeroIsIgnored)
{
    ViewRange range;
    range.setZoom(3.0);
    // Had the 0 been stored and then limited, the zoom would read 1, not 3.
    range.setZoom(0.0);
    range.setZoom(-1.0);
    EXPECT_EQ(range.getZoom(), 3.0);
}

TEST(ViewRangeZoomDrag, FiftyPixelsAcrossMultiplyTheZoomByOneAndAHalfKeepingTheContentUnderThePointer)
{
    ViewRange range;
    range.setZoom(10.0);
    range.setOffset(4.0);
    ViewRange::ZoomDrag drag(range);

    drag.begin(100, 20);
    const auto content = range.getOffset() + 100 / range.getZoom();
    drag.drag(100, 70);

    EXPECT_DOUBLE_EQ(range.getZoom(), 15.0);
    EXPECT_DOUBLE_EQ(range.getOffset() + 100 / range.getZoom(), content);

    // From y 70 to -30 is 100 pixels up: 15 / 1.5 / 1.5. Holding content 14 under the pointer
    // would now need offset -1, below the minimum, so only the zoom is checked.
    drag.drag(100, -30);
    EXPECT_NEAR(range.getZoom(), 10.0 / 1.5, 1e-9);
}

TEST(ViewRangeZoomDrag, DraggingAlongScrollsTheContentWithThePointer)
{
    ViewRange range;
    range.setZoom(10.0);
    range.setOffset(20.0);
    ViewRange::ZoomDrag drag(range);

    drag.begin(100, 0);
    drag.drag(150, 0);
    EXPECT_DOUBLE_EQ(range.getOffset(), 15.0);
}

TEST(ViewRangeZoomDrag, ADragThatHitsALimitGoesOnFromWhereTheViewStopped)
{
    ViewRange range;
    range.setZoom(10.0);
    range.setOffset(2.0);
    ViewRange::ZoomDrag drag(range);

    drag.begin(100, 0);
    drag.drag(200, 0); // wants offset -8: held at 0
    EXPECT_EQ(range.getOffset(), 0.0);

    // Counting on from the unlimited -8 would give -3, which reads as 0 instead of 5.
    drag.drag(150, 0); // back by 50 pixels from where it stopped
    EXPECT_DOUBLE_EQ(range.getOffset(), 5.0);
}
