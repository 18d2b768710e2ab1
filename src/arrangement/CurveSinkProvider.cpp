/*
 * Presents a curve to the controller mappings: it names the curve, makes sinks for it and passes
 * its broadcasts on to its own listeners. Owner ids derive from the curve id alone, so a tag stays
 * valid when the curve is renamed.
 */
#include "arrangement/CurveSinkProvider.h"

#include "arrangement/Curve.h"
#include "arrangement/CurveEnableSink.h"

namespace arrange
{

// Runs inside the Curve constructor, so it may touch only the curve's bases and the members
// initialised before the provider.
CurveSinkProvider::CurveSinkProvider(Curve& target) : curve(target)
{
    curve.Broadcaster::addListener(this);
}

CurveSinkProvider::~CurveSinkProvider()
{
    curve.Broadcaster::removeListener(this);
}

juce::String CurveSinkProvider::getName() const
{
    return curve.getName();
}

juce::String CurveSinkProvider::getOwnerId() const
{
    return ownerIdFor(curve.getId());
}

std::unique_ptr<controller::Sink> CurveSinkProvider::createSink(const controller::Tag& tag)
{
    return std::make_unique<CurveEnableSink>(tag, curve);
}

juce::String CurveSinkProvider::ownerIdFor(int curveId)
{
    return "curve-" + juce::String(curveId);
}

void CurveSinkProvider::broadcasterChanged(Broadcaster&)
{
    broadcast();
}

controller::Tag makeCurveSinkTag(Curve& curve, const juce::String& attribute)
{
    controller::Tag tag;
    tag.setString("OwnerId", CurveSinkProvider::ownerIdFor(curve.getId()));
    tag.setString("Attribute", attribute);
    return tag;
}

} // namespace arrange
