#pragma once

#include "mappings/base/Sink.h"
#include "mappings/modules/SinkLink.h"

#include <memory>

namespace module
{

/** Makes one kind of an operator's sinks from a target tag. Message thread. */
class SinkFactory
{
public:
    virtual ~SinkFactory() = default;

    /** A new sink for the tag, or null when none can be made. */
    virtual std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) = 0;

    /**
        Called by the provider that takes the factory: the link to the operator that its sinks
        share. Sinks of a factory that keeps it stop reaching into the operator once it is cut;
        the default ignores it.
    */
    virtual void adoptLink(std::shared_ptr<SinkLink>) {}
};

} // namespace module
