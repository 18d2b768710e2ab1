#include "operators/MidiSourceDirectory.h"

#include "timing/MidiDeviceAccess.h"
#include "timing/MidiSourceRegistry.h"

bool MidiSourceDirectory::isRegistered(const juce::String& name) const
{
    return registry.contains(name);
}

juce::StringArray MidiSourceDirectory::getSystemDeviceNames() const
{
    return devices.getInputNames();
}
