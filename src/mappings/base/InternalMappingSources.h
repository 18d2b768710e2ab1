#pragma once

#include "foundation/notification/ListenerList.h"

#include <cstddef>
#include <vector>

namespace controller
{

class InternalMappingSourceProvider;

/**
    The internal source providers that exist at the moment, in the order they
    were added: an internal mapper operator adds its provider when it is made and
    removes it when it leaves the patch. The processor core owns one, hands it to
    the operators and offers it to the editor, whose manual mappers list it.

    Providers and listeners are not owned; each must be removed before it dies.
    Message thread only.
*/
class InternalMappingSources
{
public:
    /** Told when a provider joins or leaves the list. */
    class Listener
    {
    public:
        virtual ~Listener() = default;

        /** The provider is already listed. */
        virtual void providerAdded(InternalMappingSourceProvider& provider) = 0;

        /** The provider is still listed while this runs. */
        virtual void providerRemoved(InternalMappingSourceProvider& provider) = 0;
    };

    InternalMappingSources() = default;
    InternalMappingSources(const InternalMappingSources&) = delete;
    InternalMappingSources& operator=(const InternalMappingSources&) = delete;

    /** Appends the provider, then tells every listener. A listener's exception passes to the caller. */
    void add(InternalMappingSourceProvider& provider);

    /** Tells every listener, then erases the provider; nothing at all when it is not listed. */
    void remove(InternalMappingSourceProvider& provider);

    int getNumProviders() const noexcept { return static_cast<int>(providers.size()); }

    /** The caller keeps 0 <= index < getNumProviders(); nothing is checked. */
    InternalMappingSourceProvider& getProvider(int index) const noexcept
    {
        return *providers[static_cast<std::size_t>(index)];
    }

    /**
        A listener added twice is told twice. One added during a notification is
        first told by the next one.
    */
    void addListener(Listener* listener);

    /** Removes every registration of the listener; during a notification it is not told again. */
    void removeListener(Listener* listener);

private:
    ListenerList<Listener> listeners;
    std::vector<InternalMappingSourceProvider*> providers;
};

} // namespace controller
