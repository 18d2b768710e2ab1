#pragma once

#include "mappings/base/SourceProvider.h"

namespace arrange
{
class AutomationCurves;
}

namespace controller
{

/**
    Makes AutomationCurveSource objects from tags {"OwnerId" "automationCurve",
    "Id"} for the curves of the arrangement's automation-curve section. Never
    broadcasts. Message thread.

    Lives with the curves rather than with the other built-in source providers
    because it needs the arrangement, which the mappings library comes before.
*/
class AutomationCurveSourceProvider : public SourceProvider
{
public:
    /** The section is not owned and must outlive the provider and every source it makes. */
    explicit AutomationCurveSourceProvider(arrange::AutomationCurves& curves);

    /** "automationCurve". */
    juce::String getOwnerId() const override;

    /** Null unless the section holds a curve with the id in "Id" (a missing "Id" reads 0). */
    std::unique_ptr<Source> createSource(const Tag& tag) override;

private:
    arrange::AutomationCurves& curves;
};

/** {"OwnerId" "automationCurve", "Id" curveId}: the source of a curve, as the curve tools name it. */
Tag makeAutomationCurveSourceTag(int curveId);

} // namespace controller
