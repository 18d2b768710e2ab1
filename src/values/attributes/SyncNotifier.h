#pragma once

#include "foundation/notification/Broadcaster.h"
#include "values/attributes/Attribute.h"

/**
    Broadcasts its own Broadcaster, synchronously on the changing thread, whenever
    its attribute changes. A listener that watches several attributes tells them
    apart with isBroadcaster().
*/
class SyncNotifier : public Attribute::Notifier
{
public:
    /** Registers with this notifier's broadcaster; message thread. */
    void addListener(Broadcaster::Listener* listener) { broadcaster.addListener(listener); }
    void removeListener(Broadcaster::Listener* listener) { broadcaster.removeListener(listener); }

    bool isBroadcaster(const Broadcaster& candidate) const noexcept { return &candidate == &broadcaster; }

    void notify(Attribute& changed) override;

private:
    Broadcaster broadcaster;
};
