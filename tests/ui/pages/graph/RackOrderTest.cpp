/*
 * Tests that the canvas's module order answers from the list the show-order mode selects, and
 * broadcasts only when that answer may have changed. A counting listener is compared after each
 * change.
 */
#include "ui/pages/graph/RackOrder.h"

#include <gtest/gtest.h>

namespace
{

struct Counter : Broadcaster::Listener
{
    int count = 0;
    void broadcasterChanged(Broadcaster&) override { ++count; }
};

} // namespace

TEST(RackOrder, FollowsShowOrderAndOnlyTheShownOrder)
{
    RackSettings settings;
    graph::Order setup, sources, destinations;
    Rack::Order order(settings, setup, sources, destinations);
    Counter counter;
    order.addListener(&counter);
    sources.setOrder({7, 3});
    // No source order is shown yet, so module 3 has no position and the change stays silent.
    EXPECT_EQ(order.getPosition(3), -1);
    EXPECT_EQ(counter.count, 0);

    settings.setShowOrderMode(RackSettings::ShowOrderMode::eventSource);
    EXPECT_EQ(counter.count, 1);
    EXPECT_EQ(order.getPosition(3), 1);

    // The same value again, and an order that is not shown, say nothing.
    settings.setShowOrderMode(RackSettings::ShowOrderMode::eventSource);
    settings.setFade(true);
    setup.setOrder({3});
    EXPECT_EQ(counter.count, 1);

    sources.setOrder({3, 7});
    EXPECT_EQ(counter.count, 2);
    EXPECT_EQ(order.getPosition(3), 0);
    // The counter is destroyed before the order, so it must leave first.
    order.removeListener(&counter);
}
