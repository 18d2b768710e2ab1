#include "mappings/base/SinkProviders.h"

namespace controller
{

void SinkProviders::add(SinkProvider& provider)
{
    providers.emplace(provider.getOwnerId(), &provider);
    broadcast();
}

void SinkProviders::remove(SinkProvider& provider)
{
    providers.erase(provider.getOwnerId());
    broadcast();
}

SinkProvider* SinkProviders::find(const juce::String& ownerId) const
{
    auto found = providers.find(ownerId);
    return found != providers.end() ? found->second : nullptr;
}

SinkProvider* SinkProviders::getProvider(int index) const
{
    if (index < 0 || index >= size())
        return nullptr;

    return std::next(providers.begin(), index)->second;
}

} // namespace controller
