#pragma once

#include "foundation/notification/Broadcaster.h"
#include "widgets/properties/PropertiesSource.h"

#include <memory>

class Operator;
class Patch;
class SheetLookup;

namespace arrange
{
class AutomationCurves;
class ArrLanesSelection;
class Curve;
} // namespace arrange

/**
    The source named "timeline": with exactly one lane selected, the curve of
    an automation lane, or the operator of a sequencer lane when the patch
    holds it and it is a step sequencer; nothing otherwise. Each comes with
    the sheet the lookup has for it. Broadcasts when the object changes. The
    curves, the lane selection, the patch and the lookup must outlive it.
    Message thread.
*/
class ArrPropertiesSource : public PropertiesSource, private Broadcaster::Listener
{
public:
    static constexpr const char* sourceName = "timeline";

    ArrPropertiesSource(arrange::AutomationCurves& curves, arrange::ArrLanesSelection& selection,
                        Patch& patch, SheetLookup& sheets);
    ~ArrPropertiesSource() override;

    std::shared_ptr<PropertiesProvider> getProvider() override { return provider; }

    /** The curve the provider stands for, or null. */
    arrange::Curve* getCurve() const noexcept { return curve; }
    /** The step sequencer the provider stands for, or null. */
    Operator* getOperator() const noexcept { return sequencer; }

private:
    void broadcasterChanged(Broadcaster&) override;

    arrange::AutomationCurves& curves;
    arrange::ArrLanesSelection& selection;
    Patch& patch;
    SheetLookup& sheets;
    arrange::Curve* curve = nullptr;
    Operator* sequencer = nullptr;
    std::shared_ptr<PropertiesProvider> provider;
};
