#include "mappings/base/SourceProviders.h"

namespace controller
{

void SourceProviders::add(SourceProvider& provider)
{
    providers.emplace(provider.getOwnerId(), &provider);
    broadcast();
}

void SourceProviders::remove(SourceProvider& provider)
{
    providers.erase(provider.getOwnerId());
    broadcast();
}

SourceProvider* SourceProviders::find(const juce::String& ownerId) const
{
    auto found = providers.find(ownerId);
    return found != providers.end() ? found->second : nullptr;
}

SourceProvider* SourceProviders::getProvider(int index) const
{
    if (index < 0 || index >= size())
        return nullptr;

    return std::next(providers.begin(), index)->second;
}

} // namespace controller
