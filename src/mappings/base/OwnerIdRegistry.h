#pragma once

#include "foundation/notification/Broadcaster.h"

#include <juce_core/juce_core.h>

#include <iterator>
#include <map>

namespace controller
{

/**
    Providers of one kind by their owner id, as the processor keeps its sink and
    source providers. Providers are not owned and must be removed before they
    die. Every add and remove broadcasts, the remove while the leaving provider
    still exists, so that listeners can let go of it before it goes. Message
    thread.
*/
template <class Provider>
class OwnerIdRegistry : public Broadcaster
{
public:
    /** Registers under the provider's owner id (an id already registered keeps its earlier
        provider), then broadcasts, also when nothing was inserted. */
    void add(Provider& provider)
    {
        providers.emplace(provider.getOwnerId(), &provider);
        broadcast();
    }

    /** Erases the entry under the provider's owner id, whichever provider it holds, then broadcasts. */
    void remove(Provider& provider)
    {
        providers.erase(provider.getOwnerId());
        broadcast();
    }

    /** Null when nothing is registered under the id. */
    Provider* find(const juce::String& ownerId) const
    {
        auto found = providers.find(ownerId);
        return found != providers.end() ? found->second : nullptr;
    }

    int size() const noexcept { return static_cast<int>(providers.size()); }

    /** The provider at that index in owner-id order; null outside 0 to size - 1. */
    Provider* getProvider(int index) const
    {
        if (index < 0 || index >= size())
            return nullptr;

        return std::next(providers.begin(), index)->second;
    }

private:
    std::map<juce::String, Provider*> providers;
};

} // namespace controller
