#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Sink.h"

#include <memory>

namespace controller
{

/**
    Makes mapping sinks from tags whose "OwnerId" is its owner id: one per operator
    that can be a target (Operator::getSinkProvider), the transport, the launch
    grid, host parameters, mixer tracks and plug-ins. Registered by owner id in
    SinkProviders. Broadcasts when what its sinks show changes. Message thread.
*/
class SinkProvider : public Broadcaster
{
public:
    /** The group name shown to the user ("Play", "Transport"...). */
    virtual juce::String getName() const = 0;
    virtual juce::String getOwnerId() const = 0;

    /** A new sink, or null when the tag names nothing this provider offers. */
    virtual std::unique_ptr<Sink> createSink(const Tag& tag) = 0;
};

} // namespace controller
