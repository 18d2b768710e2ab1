/*
 * Supplies two controllers that add one thing to their base: an editor component built over the
 * operator, whose ownership passes to own().
 */
#include "ui/pages/panel/SequencerControllers.h"

#include "ui/pages/sequencer/SequencerUi.h"

namespace panel
{

SequencerController::SequencerController(const PanelServices& s, Operator& sequencer)
    : ControllerBase(s, sequencer)
{
    own(std::make_unique<SequencerUi>(sequencer));
}

ArpeggiatorController::ArpeggiatorController(const PanelServices& s, Operator& arpeggiator)
    : ControllerBase(s, arpeggiator)
{
    own(std::make_unique<ArpeggiatorUi>(arpeggiator));
}

} // namespace panel
