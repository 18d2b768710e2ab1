/*
 * Passes a change straight on to the one listener, if there is one.
 */
#include "values/attributes/CallbackNotifier.h"

void CallbackNotifier::notify(Attribute& changed)
{
    if (listener != nullptr)
        listener->attributeChanged(changed);
}
