#pragma once

#include "foundation/undo/AbstractAction.h"
#include "timing/time/Metre.h"

#include <memory>

/**
    Undoable edits of the "Metre" section. Each factory records what the bar
    holds now, so that undo restores exactly that (or erases the bar when it
    held nothing). Every perform and undo changes the map through the Metre's
    own setters and so broadcasts exactly once; all return true; none melds.

    The Metre must outlive the actions (the document owns both). Message thread,
    under the document mutex held by the action handler. Editors clamp values
    (metre::clampNumerator, metre::roundDenominator, metre::clampTempo) first.
*/
namespace metre
{

std::shared_ptr<AbstractAction> makeSetTimeSigAction(Metre& metre, int bar, const TimeSignature& signature);
std::shared_ptr<AbstractAction> makeRemoveTimeSigAction(Metre& metre, int bar);
std::shared_ptr<AbstractAction> makeSetTempoAction(Metre& metre, int bar, const double& bpm);
std::shared_ptr<AbstractAction> makeRemoveTempoAction(Metre& metre, int bar);

} // namespace metre
