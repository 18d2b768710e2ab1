#pragma once

#include "timing/midi/GenericMidiOutput.h"
#include "timing/midi/InProcessMidiDevices.h"
#include "timing/midi/MidiSinkRegistry.h"
#include "timing/midi/MidiSource.h"
#include "timing/midi/MidiSourceRegistry.h"

#include <memory>

namespace testsupport
{

/**
    The MIDI endpoints the core gives the MIDI operators: a "Host" source and a
    "Host" output registered under that name, and in-process system devices
    with none listed. Declare it before the operators that bind to it.
*/
struct HostMidi
{
    HostMidi()
    {
        sources.add("Host", hostIn);
        sinks.add("Host", hostOut);
    }

    InProcessMidiDevices devices;
    MidiSourceRegistry sources{nullptr};
    MidiSinkRegistry sinks{nullptr};
    std::shared_ptr<MidiSource> hostIn{makeRawMidiSource()};
    std::shared_ptr<GenericMidiOutput> hostOut = std::make_shared<GenericMidiOutput>("Host", nullptr);
};

} // namespace testsupport
