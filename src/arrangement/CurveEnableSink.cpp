/*
 * Lets a controller mapping switch a curve on and off. Reads and writes go straight to the curve's
 * atomic flag, so the sink holds no copy that could disagree with it.
 */
#include "arrangement/CurveEnableSink.h"

#include "arrangement/Curve.h"

namespace arrange
{

CurveEnableSink::CurveEnableSink(const controller::Tag& sinkTag, Curve& target)
    : controller::Sink(sinkTag), curve(target)
{
}

juce::String CurveEnableSink::getName() const
{
    return "enabled";
}

bool CurveEnableSink::supportsResponse(controller::ResponseType type) const
{
    return type == controller::ResponseType::boolean;
}

bool CurveEnableSink::getState() const
{
    return curve.isEnabled();
}

void CurveEnableSink::setState(bool state, dataflow::CallState&)
{
    curve.setEnabled(state);
}

} // namespace arrange
