#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/SinkProvider.h"

#include <map>

namespace controller
{

/**
    The processor's registry of sink providers by owner id; providers are not
    owned and must be removed before they die. Broadcasts after every add and
    remove, so that the mappings and their views re-check their targets. Message
    thread.
*/
class SinkProviders : public Broadcaster
{
public:
    /** Registers under the provider's owner id (an id already registered keeps its earlier
        provider), then broadcasts, also when nothing was inserted. */
    void add(SinkProvider& provider);

    /** Erases the entry under the provider's owner id, then broadcasts. */
    void remove(SinkProvider& provider);

    /** Null when nothing is registered under the id. */
    SinkProvider* find(const juce::String& ownerId) const;

    int size() const noexcept { return static_cast<int>(providers.size()); }

    /** The provider at that index in owner-id order; null outside 0 to size - 1. */
    SinkProvider* getProvider(int index) const;

private:
    std::map<juce::String, SinkProvider*> providers;
};

} // namespace controller
