#pragma once

namespace dataflow
{
class CallState;
}

namespace controller
{

/** How a filter fires a sink. Mixed into a concrete Sink; audio thread. */
class TriggerResponse
{
public:
    virtual ~TriggerResponse() = default;
    virtual void trigger(dataflow::CallState& state) = 0;
};

} // namespace controller
