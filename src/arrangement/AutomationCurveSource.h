#pragma once

#include "arrangement/AutomationCurves.h"
#include "foundation/notification/Broadcaster.h"
#include "mappings/base/Source.h"

namespace controller
{

/**
    An automation curve of the arrangement: numeric, its evaluated value
    unchanged. Made by AutomationCurveSourceProvider.

    Follows the curve's name and broadcasts when it changes. Matching compares
    the curve id taken at construction, so the audio thread never reaches into
    the curve. When the curve is deleted while the source lives, the source lets
    go of it, keeps its last name and goes on matching the id. The curve
    collection must outlive the source.
*/
class AutomationCurveSource : public Source,
                              private Broadcaster::Listener,
                              private arrange::AutomationCurves::CurveDisposer::Listener
{
public:
    /** Message thread: starts listening to the curve and to the collection's deletions. */
    AutomationCurveSource(const Tag& tag, arrange::AutomationCurves& curves, arrange::Curve& curve);
    ~AutomationCurveSource() override;

    /** "Automation " + the curve's name in full, the name alone short. */
    juce::String getDescription(bool full) const override;
    SourceKind getKind() const override { return SourceKind::numeric; }

    /** Audio thread: compares the stored curve id only. */
    bool matchesAutomationCurve(int curveId) const override;
    MatchKey getMatchKey() const override;

    int getCurveId() const noexcept { return curveId; }

    /** The curve, or null once it has been deleted. Message thread. */
    arrange::Curve* getCurve() const noexcept { return curve; }

private:
    void broadcasterChanged(Broadcaster& changed) override;
    void disposing(arrange::Curve* disposed) override;
    void stopFollowingCurve();

    arrange::AutomationCurves& curves;
    arrange::Curve* curve;
    const std::int32_t curveId;
    juce::String name;

    JUCE_DECLARE_NON_COPYABLE(AutomationCurveSource)
};

} // namespace controller
