#pragma once

#include "mappings/base/OwnerIdRegistry.h"
#include "mappings/base/SourceProvider.h"

namespace controller
{

extern template class OwnerIdRegistry<SourceProvider>;

/**
    The processor's registry of source providers by owner id; providers are not
    owned and must be removed before they die. Broadcasts after every add and
    remove, while a leaving provider still exists, so that the mappings stop
    listening to it before it goes. Message thread.
*/
class SourceProviders : public OwnerIdRegistry<SourceProvider>
{
public:
    SourceProviders() = default;
    SourceProviders(const SourceProviders&) = delete;
    SourceProviders& operator=(const SourceProviders&) = delete;
};

} // namespace controller
