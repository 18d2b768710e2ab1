#pragma once

#include "mappings/base/Sink.h"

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
};

} // namespace module
