/*
 * Presents one automation curve as a mapping source, working from copies of its id and name so
 * that matching and describing do not need the curve. The curve's broadcasts refresh the name, and
 * the collection's disposer ends the link to the curve.
 */
#include "arrangement/AutomationCurveSource.h"

namespace controller
{

AutomationCurveSource::AutomationCurveSource(const Tag& tag, arrange::AutomationCurves& c,
                                             arrange::Curve& followed)
    : Source(tag), curves(c), curve(&followed), curveId(followed.getId()), name(followed.getName())
{
    curve->addListener(this);
    curves.getDisposer().addListener(this);
}

AutomationCurveSource::~AutomationCurveSource()
{
    stopFollowingCurve();
    curves.getDisposer().removeListener(this);
}

juce::String AutomationCurveSource::getDescription(bool full) const
{
    return full ? "Automation " + name : name;
}

bool AutomationCurveSource::matchesAutomationCurve(int otherId) const
{
    return otherId == curveId;
}

void AutomationCurveSource::broadcasterChanged(Broadcaster& changed)
{
    if (curve == nullptr || &changed != static_cast<Broadcaster*>(curve))
        return;

    // A broadcast of the curve that leaves its name as it was goes no further.
    if (curve->getName() == name)
        return;

    name = curve->getName();
    broadcast();
}

void AutomationCurveSource::disposing(arrange::Curve* disposed)
{
    if (disposed == curve)
        stopFollowingCurve();
}

void AutomationCurveSource::stopFollowingCurve()
{
    // On a disposal the curve still exists here; the null set afterwards keeps the destructor from
    // calling into it once it is deleted.
    if (curve != nullptr)
        curve->removeListener(this);

    curve = nullptr;
}

MatchKey AutomationCurveSource::getMatchKey() const
{
    return {MatchKey::Kind::automationCurve, 0, curveId};
}

} // namespace controller
