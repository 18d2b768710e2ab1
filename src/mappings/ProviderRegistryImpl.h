#pragma once

#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"
#include "patch/settings/ControllerProviders.h"

namespace controller
{

/**
    Where the patch enters the providers of its operators: sources into the
    processor's source registry (an owner id already registered keeps its
    provider), sinks into the sink registry, which broadcasts. Both registries must
    outlive it. Message thread.
*/
class ProviderRegistryImpl : public ProviderRegistry
{
public:
    ProviderRegistryImpl(SourceProviders& sources, SinkProviders& sinks) noexcept
        : sources(sources), sinks(sinks)
    {
    }

    void addSourceProvider(SourceProvider& provider) override { sources.add(provider); }
    void removeSourceProvider(SourceProvider& provider) override { sources.remove(provider); }
    void addSinkProvider(SinkProvider& provider) override { sinks.add(provider); }
    void removeSinkProvider(SinkProvider& provider) override { sinks.remove(provider); }

private:
    SourceProviders& sources;
    SinkProviders& sinks;
};

} // namespace controller
