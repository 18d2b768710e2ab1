#pragma once

#include "mappings/base/OwnerIdRegistry.h"
#include "mappings/base/SinkProvider.h"

namespace controller
{

extern template class OwnerIdRegistry<SinkProvider>;

/**
    The processor's registry of sink providers by owner id; providers are not
    owned and must be removed before they die. Broadcasts after every add and
    remove, so that the mappings and their views re-check their targets. Message
    thread.
*/
class SinkProviders : public OwnerIdRegistry<SinkProvider>
{
};

} // namespace controller
