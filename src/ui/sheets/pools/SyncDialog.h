#pragma once

#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/SyncSources.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace midi
{

/**
    The synchronisation page of the options: a list of the MIDI inputs present
    now, each with a check box that adds it to or removes it from the sources
    at once. The list follows the devices every second. The sources must
    outlive the page. Message thread.
*/
std::unique_ptr<juce::Component> createSyncDialog(SyncSources& sources,
                                                  MidiDeviceAccess& devices = MidiDeviceAccess::getSystem());

} // namespace midi
