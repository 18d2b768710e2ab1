#pragma once

#include "foundation/notification/Broadcaster.h"
#include "mappings/base/SinkProvider.h"

namespace arrange
{

class Curve;

/**
    Offers an automation curve's on/off switch to the controller mappings under
    the owner id "curve-" followed by the curve's id. One per curve, owned by
    it; AutomationCurves registers it in the processor's sink providers.

    Listens to the curve and broadcasts when the curve does, so that mapping
    views show a new name. Message thread.
*/
class CurveSinkProvider : public controller::SinkProvider, private Broadcaster::Listener
{
public:
    /** Starts listening to the curve, which must outlive the provider. */
    explicit CurveSinkProvider(Curve& curve);
    ~CurveSinkProvider() override;

    /** The curve's current name. */
    juce::String getName() const override;

    /** "curve-" followed by the id in decimal. */
    juce::String getOwnerId() const override;

    /** A CurveEnableSink for the curve, whatever the tag names. */
    std::unique_ptr<controller::Sink> createSink(const controller::Tag& tag) override;

    /** The owner id of a curve with the id. Any thread. */
    static juce::String ownerIdFor(int curveId);

private:
    void broadcasterChanged(Broadcaster& source) override;

    Curve& curve;

    JUCE_DECLARE_NON_COPYABLE(CurveSinkProvider)
};

/** The tag {"OwnerId": the curve's owner id, "Attribute": attribute} that makes a curve control mappable. */
controller::Tag makeCurveSinkTag(Curve& curve, const juce::String& attribute);

} // namespace arrange
