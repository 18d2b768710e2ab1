#pragma once

namespace dataflow
{
class CallState;
}

namespace controller
{

/** How a filter drives a sink with on and off. Mixed into a concrete Sink; threads as NumericResponse. */
class BooleanResponse
{
public:
    virtual ~BooleanResponse() = default;

    /** Whether getState() reports the target's state; toggling is offered only when it does. */
    virtual bool hasState() const = 0;

    /** False unless overridden. */
    virtual bool getState() const;

    virtual void setState(bool state, dataflow::CallState& callState) = 0;
};

} // namespace controller
