#pragma once

#include "foundation/notification/Broadcaster.h"
#include "foundation/notification/ListenerList.h"
#include "mappings/Filter.h"
#include "mappings/base/Sink.h"
#include "mappings/base/Source.h"
#include "mappings/base/Tag.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace controller
{

class SinkProvider;
class SinkProviders;
class SourceProvider;
class SourceProviders;

/**
    One controller mapping: a source, through a filter, to a sink, each owned,
    with the tags they were made from and an enabled flag.

    Made by ControllerMappings::addMapping and owned by the collection. It listens
    to its source, its sink and the providers that made them, and passes their
    broadcasts on to its event handlers. The audio thread reads only the enabled
    flag, during dispatch. Message thread otherwise.
*/
class Mapping : public Broadcaster::Listener
{
public:
    /** Observer of one mapping; both calls default to nothing. */
    class EventHandler
    {
    public:
        virtual ~EventHandler() = default;
        virtual void mappingChanged(Mapping& mapping);
        virtual void enablementChanged(Mapping& mapping);
    };

    /**
        Takes the three objects, starts disabled, and listens to the sink provider,
        the source provider, the source and the sink, in this order. The registries
        are asked again at destruction whether the providers are still registered:
        a provider that left its registry is not touched any more.
    */
    Mapping(const Tag& sourceTag, SourceProvider& sourceProvider, std::unique_ptr<Source> source,
            const Tag& sinkTag, SinkProvider& sinkProvider, std::unique_ptr<Sink> sink,
            std::unique_ptr<Filter> filter, const SourceProviders& sources, const SinkProviders& sinks);

    /** Tells the filter's disposal listeners, stops listening, then deletes filter, sink and source. */
    ~Mapping() override;

    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;

    const Tag& getSourceTag() const noexcept { return sourceTag; }
    const Tag& getSinkTag() const noexcept { return sinkTag; }
    Source& getSource() const noexcept { return *source; }
    Sink& getSink() const noexcept { return *sink; }
    Filter& getFilter() const noexcept { return *filter; }
    SinkProvider& getSinkProvider() const noexcept { return *sinkProvider; }

    /** Any thread. */
    bool isEnabled() const noexcept { return enabled.load(std::memory_order_seq_cst) != 0; }

    /** Stores the flag with a full fence, then tells every handler; no comparison with the old flag. */
    void setEnabled(bool shouldBeEnabled);

    void addEventHandler(EventHandler* handler);

    /** Removes every registration, also from inside a notification. */
    void removeEventHandler(EventHandler* handler);

    /** From the providers, the source or the sink: tells every handler mappingChanged. */
    void broadcasterChanged(Broadcaster& changed) override;

    /**
        Stops listening to providers that have left their registries while they are still alive
        (a registry broadcasts while the leaving provider exists). ControllerMappings calls it.
    */
    void forgetUnregisteredProviders();

private:
    ListenerList<EventHandler> eventHandlers;

    Tag sourceTag;
    SourceProvider* sourceProvider;
    std::unique_ptr<Source> source;
    Tag sinkTag;
    SinkProvider* sinkProvider;
    std::unique_ptr<Sink> sink;
    std::unique_ptr<Filter> filter;
    std::atomic<std::uint8_t> enabled{0};

    const SourceProviders& sourceRegistry;
    const SinkProviders& sinkRegistry;
    bool listensToSourceProvider = true;
    bool listensToSinkProvider = true;
};

} // namespace controller
