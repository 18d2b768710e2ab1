/*
 * Turns an attribute's change call into a broadcast, whichever attribute changed.
 */
#include "values/attributes/SyncNotifier.h"

void SyncNotifier::notify(Attribute&)
{
    broadcaster.broadcast();
}
