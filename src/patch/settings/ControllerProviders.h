#pragma once

namespace controller
{

class SinkProvider;
class SourceProvider;

/**
    Where the patch registers the controller sources and sinks its operators
    offer. The controller mappings implement it: sources go into the core's
    registry by owner id (an existing entry stays), sinks into the sink
    providers, which broadcast. Message thread.
*/
class ProviderRegistry
{
public:
    virtual ~ProviderRegistry() = default;
    virtual void addSourceProvider(SourceProvider& provider) = 0;
    virtual void removeSourceProvider(SourceProvider& provider) = 0;
    virtual void addSinkProvider(SinkProvider& provider) = 0;
    virtual void removeSinkProvider(SinkProvider& provider) = 0;
};

} // namespace controller
