/*
 * Turns one call into an onFrame for the registered listeners.
 */
#include "widgets/perframe/PerFrame.h"

void PerFrame::callListeners()
{
    listeners.call([](Listener& l) { l.onFrame(); });
}
