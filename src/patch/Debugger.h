#pragma once

#include "foundation/Broadcaster.h"

namespace patch
{

/** The patch-wide debugging switch; not saved with the document. Message thread. */
class Debugger : public Broadcaster
{
public:
    bool isEnabled() const noexcept { return enabled; }

    /** Broadcasts only when the value changes. */
    void setEnabled(bool shouldBeEnabled)
    {
        if (shouldBeEnabled == enabled)
            return;

        enabled = shouldBeEnabled;
        broadcast();
    }

private:
    bool enabled = false;
};

} // namespace patch
