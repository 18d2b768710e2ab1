/*
 * Tests a model of zoom and scroll offset without any component. Offsets are kept at 0 or above
 * and zooms within the limits given on construction, and each setter takes a flag that decides
 * whether it broadcasts. The content position at a pixel is (offset + pixel) * zoom, which zooming
 * around a pixel keeps the same as long as the offset does not fall below 0.
 */
#include "support/BroadcastCounter.h"

#include "widgets/layout/ZoomScroll.h"

#include <gtest/gtest.h>

using testsupport::BroadcastCounter;

TEST(ZoomScroll, StartsAtTheMinimumZoomAndOffsetZero)
{
    ZoomScroll model(0.5, 8.0);
    EXPECT_EQ(model.getZoom(), 0.5);
    EXPECT_EQ(model.getOffset(), 0.0);
}

TEST(ZoomScroll, OffsetsAndZoomsAreKeptInRange)
{
    struct Case
    {
        double offset, zoom;
        double expectedOffset, expectedZoom;
    };
    const Case cases[] = {{-5.0, 2.0, 0.0, 2.0}, {0.0, 20.0, 0.0, 8.0}, {12.5, 0.1, 12.5, 0.5}, {3.0, 4.0, 3.0, 4.0}};

    for (const auto& c : cases)
    {
        ZoomScroll model(0.5, 8.0);
        model.setOffset(c.offset, false);
        // Setting the zoom alone leaves the offset as it is: 12.5 stays 12.5 though the zoom is
        // raised from 0.1 to 0.5.
        model.setZoom(c.zoom, false);
        EXPECT_EQ(model.getOffset(), c.expectedOffset) << c.offset;
        EXPECT_EQ(model.getZoom(), c.expectedZoom) << c.zoom;
    }
}

TEST(ZoomScroll, ZoomingAroundAPixelKeepsItsContentUnlessTheViewWouldStartBeforeZero)
{
    struct Case
    {
        double zoomBefore, offsetBefore, zoomAfter, anchor, expectedOffset;
    };
    // The new offset is (offset + anchor) * zoomBefore / zoomAfter - anchor. The first case gives
    // 150 * 2 / 1 - 100 = 200 and the last 100 * 1 / 2 - 0 = 50.
    const Case cases[] = {
        {2.0, 50.0, 1.0, 100.0, 200.0}, // the content at pixel 100 stays at 300
        {1.0, 0.0, 4.0, 100.0, 0.0},    // -75 is raised to 0
        {1.0, 100.0, 2.0, 0.0, 50.0},
    };

    for (const auto& c : cases)
    {
        ZoomScroll model(1.0, 10.0);
        model.setZoom(c.zoomBefore, false);
        model.setOffset(c.offsetBefore, false);
        model.setZoomAround(c.zoomAfter, c.anchor, false);
        EXPECT_DOUBLE_EQ(model.getOffset(), c.expectedOffset) << c.zoomBefore << " -> " << c.zoomAfter;
        EXPECT_EQ(model.getZoom(), c.zoomAfter);
    }
}

TEST(ZoomScroll, SettersBroadcastWhenAskedEvenWithoutAChange)
{
    ZoomScroll model(1.0, 10.0);
    BroadcastCounter counter(model);

    model.setOffset(0.0, true);
    model.setZoom(1.0, true);
    // Sets zoom and offset together but adds just one broadcast to the count.
    model.setZoomAround(1.0, 10.0, true);
    EXPECT_EQ(counter.count, 3);

    model.setOffset(5.0, false);
    model.setZoom(5.0, false);
    model.setZoomAround(2.0, 10.0, false);
    EXPECT_EQ(counter.count, 3);
}
