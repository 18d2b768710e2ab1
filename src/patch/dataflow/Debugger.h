#pragma once

#include "foundation/notification/Broadcaster.h"

#include <atomic>

namespace patch
{

/**
    The patch-wide debugging switch; not saved with the document. Set on the
    message thread; the debug operators read it on the audio thread, so the
    flag is atomic.
*/
class Debugger : public Broadcaster
{
public:
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_relaxed); }

    /** Broadcasts only when the value changes. */
    void setEnabled(bool shouldBeEnabled)
    {
        if (shouldBeEnabled == isEnabled())
            return;

        enabled.store(shouldBeEnabled, std::memory_order_relaxed);
        broadcast();
    }

private:
    std::atomic<bool> enabled{false};
};

} // namespace patch
