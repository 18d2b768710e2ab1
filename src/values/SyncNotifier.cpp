/*
 * Passes attribute notifications on to the broadcaster, without saying which attribute changed.
 */
#include "values/SyncNotifier.h"

void SyncNotifier::notify(Attribute&)
{
    broadcaster.broadcast();
}
