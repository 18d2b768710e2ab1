/*
 * Compares and stores in one atomic exchange, so when several threads set the same new value, just
 * one triggers the owner.
 */
#include "core/document/ModifiedFlag.h"

#include "foundation/notification/AsyncCallback.h"

ModifiedFlag::ModifiedFlag(AsyncCallback* ownerToRaise) : owner(ownerToRaise) {}

bool ModifiedFlag::isSet() const
{
    return value.load(std::memory_order_seq_cst);
}

void ModifiedFlag::set(bool modified)
{
    if (value.exchange(modified, std::memory_order_seq_cst) == modified)
        return;

    if (owner != nullptr)
        owner->triggerAsync();
}
