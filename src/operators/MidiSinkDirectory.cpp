/*
 * Looks up sink names in the registry and output names in the device access on every call, keeping
 * no copy.
 */
#include "operators/MidiSinkDirectory.h"

#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/MidiSinkRegistry.h"

bool MidiSinkDirectory::isRegistered(const juce::String& name) const
{
    return registry.contains(name);
}

juce::StringArray MidiSinkDirectory::getSystemDeviceNames() const
{
    return devices.getOutputNames();
}
