#pragma once

#include "ui/pages/panel/ControllerBase.h"

namespace panel
{

/** A step sequencer (types 1 to 4) on the panel or the context tab: its SequencerUi. */
class SequencerController : public ControllerBase
{
public:
    SequencerController(const PanelServices& services, Operator& sequencer);
};

/** The arpeggiator (type 5) on the panel or the context tab: its ArpeggiatorUi. */
class ArpeggiatorController : public ControllerBase
{
public:
    ArpeggiatorController(const PanelServices& services, Operator& arpeggiator);
};

} // namespace panel
