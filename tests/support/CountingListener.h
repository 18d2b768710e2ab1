#pragma once

#include "foundation/notification/Broadcaster.h"

namespace testsupport
{

/** Counts the broadcasts it hears from every broadcaster it is added to. */
struct CountingListener : Broadcaster::Listener
{
    void broadcasterChanged(Broadcaster&) override { ++count; }
    int count = 0;
};

} // namespace testsupport
