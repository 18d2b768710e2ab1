/*
 * Looks up source names in the registry and input names in the device access on every call,
 * keeping no copy.
 */
#include "operators/MidiSourceDirectory.h"

#include "timing/midi/MidiDeviceAccess.h"
#include "timing/midi/MidiSourceRegistry.h"

bool MidiSourceDirectory::isRegistered(const juce::String& name) const
{
    return registry.contains(name);
}

juce::StringArray MidiSourceDirectory::getSystemDeviceNames() const
{
    return devices.getInputNames();
}
