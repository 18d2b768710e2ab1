#pragma once

#include "foundation/notification/Broadcaster.h"
#include "patch/Patch.h"

/**
    Announces that the panel layout may have changed: whenever the patch or its
    stacking order broadcasts, and whenever a panel layout edit wrapped with
    makeNotifyAction around it is performed or undone. One per document, made
    after the patch and gone before it. Message thread.
*/
class DashboardChange : public Broadcaster, private Broadcaster::Listener
{
public:
    explicit DashboardChange(Patch& patchToWatch) : patch(patchToWatch)
    {
        patch.addListener(this);
        patch.getZOrderBroadcaster().addListener(this);
    }

    ~DashboardChange() override
    {
        patch.getZOrderBroadcaster().removeListener(this);
        patch.removeListener(this);
    }

private:
    void broadcasterChanged(Broadcaster&) override { broadcast(); }

    Patch& patch;

    JUCE_DECLARE_NON_COPYABLE(DashboardChange)
};
