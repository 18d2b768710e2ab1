#pragma once

#include "foundation/notification/Broadcaster.h"

namespace testsupport
{

/** Counts the broadcasts of one broadcaster while it is alive; the broadcaster must outlive it. */
struct BroadcastCounter : Broadcaster::Listener
{
    explicit BroadcastCounter(Broadcaster& b) : broadcaster(b) { broadcaster.addListener(this); }
    ~BroadcastCounter() override { broadcaster.removeListener(this); }
    void broadcasterChanged(Broadcaster&) override { ++count; }

    Broadcaster& broadcaster;
    int count = 0;
};

} // namespace testsupport
