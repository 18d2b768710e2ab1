/*
 * Keeps the list of providers and notifies listeners while the provider is listed: after the
 * append when one is added, before the erase when one is removed.
 */
#include "mappings/base/InternalMappingSources.h"

#include <algorithm>

namespace controller
{

// Duplicates are not checked: a provider added twice is listed twice, and one remove() erases only
// the first entry.
void InternalMappingSources::add(InternalMappingSourceProvider& provider)
{
    providers.push_back(&provider);
    listeners.call([&provider](Listener& l) { l.providerAdded(provider); });
}

void InternalMappingSources::remove(InternalMappingSourceProvider& provider)
{
    if (std::find(providers.begin(), providers.end(), &provider) == providers.end())
        return;

    listeners.call([&provider](Listener& l) { l.providerRemoved(provider); });

    // A listener may have removed it already, so look again.
    auto found = std::find(providers.begin(), providers.end(), &provider);
    if (found != providers.end())
        providers.erase(found);
}

void InternalMappingSources::addListener(Listener* listener)
{
    listeners.add(listener);
}

void InternalMappingSources::removeListener(Listener* listener)
{
    listeners.remove(listener);
}

} // namespace controller
