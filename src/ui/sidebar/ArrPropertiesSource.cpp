/*
 * Keeps the property sheet in step with the arrangement's lane selection. Each selection change
 * works out the one curve or step sequencer to show, and only if that differs from the current one
 * is the provider replaced and the change broadcast.
 */
#include "ui/sidebar/ArrPropertiesSource.h"

#include "arrangement/ArrLanesSelection.h"
#include "arrangement/AutomationCurves.h"
#include "patch/Patch.h"
#include "sequencers/StepSequencerOperator.h"
#include "ui/sidebar/SheetProviders.h"

ArrPropertiesSource::ArrPropertiesSource(arrange::AutomationCurves& c, arrange::ArrLanesSelection& s,
                                         Patch& p, SheetLookup& lookup)
    : PropertiesSource(sourceName), curves(c), selection(s), patch(p), sheets(lookup)
{
    // Run once by hand, so that a lane selected before construction gets its provider too.
    broadcasterChanged(selection);
    selection.addListener(this);
}

ArrPropertiesSource::~ArrPropertiesSource()
{
    selection.removeListener(this);
}

void ArrPropertiesSource::broadcasterChanged(Broadcaster&)
{
    arrange::Curve* wantedCurve = nullptr;
    Operator* wantedSequencer = nullptr;

    // With no lane or several selected, both pointers stay null and the sheet is cleared.
    if (selection.size() == 1)
    {
        const auto* lane = selection.get(0);

        if (lane->getType() == arrange::Lane::automationLane)
            wantedCurve = curves.find(lane->getId());
        else if (auto* op = patch.findOperator(lane->getId());
                 dynamic_cast<StepSequencerOperator*>(op) != nullptr)
            wantedSequencer = op;
    }

    if (wantedCurve == curve && wantedSequencer == sequencer)
        return;

    curve = wantedCurve;
    sequencer = wantedSequencer;

    if (curve != nullptr)
        provider = makeCurveProvider(curves, *curve, sheets);
    else if (sequencer != nullptr)
        provider = makeModuleProvider(*sequencer, sheets);
    else
        provider = nullptr;

    broadcast();
}
