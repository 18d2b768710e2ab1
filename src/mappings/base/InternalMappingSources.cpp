#include "mappings/base/InternalMappingSources.h"

#include <algorithm>

namespace controller
{

void InternalMappingSources::add(InternalMappingSourceProvider& provider)
{
    providers.push_back(&provider);
    notifyListeners([&provider](Listener& l) { l.providerAdded(provider); });
}

void InternalMappingSources::remove(InternalMappingSourceProvider& provider)
{
    if (std::find(providers.begin(), providers.end(), &provider) == providers.end())
        return;

    notifyListeners([&provider](Listener& l) { l.providerRemoved(provider); });

    // A listener may have removed it already, so look again.
    auto found = std::find(providers.begin(), providers.end(), &provider);
    if (found != providers.end())
        providers.erase(found);
}

void InternalMappingSources::addListener(Listener* listener)
{
    listeners.push_back(listener);
}

void InternalMappingSources::removeListener(Listener* listener)
{
    if (notifyDepth > 0)
    {
        std::replace(listeners.begin(), listeners.end(), listener, static_cast<Listener*>(nullptr));
        compactionPending = true;
        return;
    }

    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

template <typename Call>
void InternalMappingSources::notifyListeners(Call&& call)
{
    struct DepthScope
    {
        explicit DepthScope(InternalMappingSources& o) : owner(o) { ++owner.notifyDepth; }

        ~DepthScope()
        {
            if (--owner.notifyDepth == 0 && owner.compactionPending)
            {
                auto& l = owner.listeners;
                l.erase(std::remove(l.begin(), l.end(), nullptr), l.end());
                owner.compactionPending = false;
            }
        }

        InternalMappingSources& owner;
    };

    DepthScope scope(*this);

    // Only the listeners present when the notification began; slots are re-read
    // because a removal meanwhile empties them.
    const auto count = listeners.size();
    for (std::size_t i = 0; i < count; ++i)
        if (auto* listener = listeners[i])
            call(*listener);
}

} // namespace controller
