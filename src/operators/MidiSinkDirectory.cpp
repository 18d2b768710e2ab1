#include "operators/MidiSinkDirectory.h"

#include "timing/MidiDeviceAccess.h"
#include "timing/MidiSinkRegistry.h"

bool MidiSinkDirectory::isRegistered(const juce::String& name) const
{
    return registry.contains(name);
}

juce::StringArray MidiSinkDirectory::getSystemDeviceNames() const
{
    return devices.getOutputNames();
}
