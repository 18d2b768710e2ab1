#pragma once

#include "foundation/notification/Broadcaster.h"

namespace types
{

/** One boolean that broadcasts when it changes. Message thread, like any Broadcaster. */
class BroadcastFlag : public Broadcaster
{
public:
    /** False. */
    BroadcastFlag() = default;

    bool get() const noexcept { return value; }

    /** Stores the value and broadcasts, but only when it differs from the stored one. */
    void set(bool newValue);

    /** Inverts the value and always broadcasts. */
    void toggle();

private:
    bool value = false;
};

} // namespace types
