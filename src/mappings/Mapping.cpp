/*
 * Holds a source, a filter and a sink together for the life of the mapping and passes on news from
 * the source, the sink and their providers. The constructor registers with four broadcasters. The
 * source and sink are owned, so they are there to unregister from at the end; a provider may go
 * earlier, and one flag for each records whether the registration still stands.
 */
#include "mappings/Mapping.h"

#include "mappings/base/SinkProviders.h"
#include "mappings/base/SourceProviders.h"

namespace controller
{

void Mapping::EventHandler::mappingChanged(Mapping&) {}

void Mapping::EventHandler::enablementChanged(Mapping&) {}

Mapping::Mapping(const Tag& srcTag, SourceProvider& srcProvider, std::unique_ptr<Source> src,
                 const Tag& snkTag, SinkProvider& snkProvider, std::unique_ptr<Sink> snk,
                 std::unique_ptr<Filter> f, const SourceProviders& sources, const SinkProviders& sinks)
    : sourceTag(srcTag), sourceProvider(&srcProvider), source(std::move(src)), sinkTag(snkTag),
      sinkProvider(&snkProvider), sink(std::move(snk)), filter(std::move(f)), sourceRegistry(sources),
      sinkRegistry(sinks)
{
    sinkProvider->addListener(this);
    sourceProvider->addListener(this);
    // The parameters src and snk are empty after the moves above, so the members are used here;
    // neither may be null.
    source->addListener(this);
    sink->addListener(this);
}

Mapping::~Mapping()
{
    source->removeListener(this);
    sink->removeListener(this);

    // An operator's provider dies with the operator, and its mapping may outlive it.
    forgetUnregisteredProviders();
    if (listensToSourceProvider)
        sourceProvider->removeListener(this);
    if (listensToSinkProvider)
        sinkProvider->removeListener(this);

    filter.reset();
    sink.reset();
    source.reset();
}

// A lookup that gives anything but the stored pointer counts as gone, even if a new provider has
// taken the same owner id. The flag never returns to true, so later calls and the destructor skip
// that provider.
void Mapping::forgetUnregisteredProviders()
{
    // Compared by pointer under the tags' owner ids: a provider that has gone may not be asked anything.
    if (listensToSourceProvider && sourceRegistry.find(sourceTag.getString("OwnerId")) != sourceProvider)
    {
        sourceProvider->removeListener(this);
        listensToSourceProvider = false;
    }

    if (listensToSinkProvider && sinkRegistry.find(sinkTag.getString("OwnerId")) != sinkProvider)
    {
        sinkProvider->removeListener(this);
        listensToSinkProvider = false;
    }
}

void Mapping::setEnabled(bool shouldBeEnabled)
{
    // Stored before the handlers run, so isEnabled() inside enablementChanged already gives the
    // new value.
    enabled.store(shouldBeEnabled ? 1 : 0, std::memory_order_seq_cst);
    eventHandlers.call([this](EventHandler& h) { h.enablementChanged(*this); });
}

void Mapping::addEventHandler(EventHandler* handler)
{
    eventHandlers.add(handler);
}

void Mapping::removeEventHandler(EventHandler* handler)
{
    eventHandlers.remove(handler);
}

void Mapping::broadcasterChanged(Broadcaster& changed)
{
    // Senders are told apart by address alone, and all four lead to the same call, so a handler
    // cannot tell which one changed.
    if (&changed == sinkProvider || &changed == sourceProvider || &changed == source.get() ||
        &changed == sink.get())
        eventHandlers.call([this](EventHandler& h) { h.mappingChanged(*this); });
}

} // namespace controller
