/*
 * Keeps a boolean and calls the inherited listeners after storing its new value.
 */
#include "foundation/notification/BroadcastFlag.h"

namespace types
{

void BroadcastFlag::set(bool newValue)
{
    if (newValue == value)
        return;

    value = newValue;
    broadcast();
}

void BroadcastFlag::toggle()
{
    value = !value;
    broadcast();
}

} // namespace types
