#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/SourceProvider.h"

#include <map>

namespace controller
{

/**
    The processor's registry of source providers by owner id; providers are not
    owned and must be removed before they die. Broadcasts after every add and
    remove, while a leaving provider still exists, so that the mappings stop
    listening to it before it goes. Message thread.
*/
class SourceProviders : public Broadcaster
{
public:
    SourceProviders() = default;
    SourceProviders(const SourceProviders&) = delete;
    SourceProviders& operator=(const SourceProviders&) = delete;

    /** Registers under the provider's owner id (an id already registered keeps its earlier
        provider), then broadcasts, also when nothing was inserted. */
    void add(SourceProvider& provider);

    /** Erases the entry under the provider's owner id, whichever provider it holds, then broadcasts. */
    void remove(SourceProvider& provider);

    /** Null when nothing is registered under the id. */
    SourceProvider* find(const juce::String& ownerId) const;

    int size() const noexcept { return static_cast<int>(providers.size()); }

    /** The provider at that index in owner-id order; null outside 0 to size - 1. */
    SourceProvider* getProvider(int index) const;

private:
    std::map<juce::String, SourceProvider*> providers;
};

} // namespace controller
