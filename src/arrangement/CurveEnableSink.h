#pragma once

#include "mappings/base/BooleanResponse.h"
#include "mappings/base/Sink.h"

namespace arrange
{

class Curve;

/**
    The mapping target "enabled" of an automation curve: switches the curve on
    and off. Supports the boolean response only, and always reports the
    curve's state.

    setState() may run on the audio thread: it writes the curve's flag and
    signals the curve's AsyncSubject, lock-free. The curve must outlive the
    sink; the mappings re-check their targets when the curve's provider leaves
    the registry.
*/
class CurveEnableSink : public controller::Sink, public controller::BooleanResponse
{
public:
    CurveEnableSink(const controller::Tag& tag, Curve& curve);

    /** "enabled". */
    juce::String getName() const override;
    bool supportsResponse(controller::ResponseType type) const override;

    bool hasState() const override { return true; }
    bool getState() const override;
    void setState(bool state, dataflow::CallState& callState) override;

private:
    Curve& curve;
};

} // namespace arrange
