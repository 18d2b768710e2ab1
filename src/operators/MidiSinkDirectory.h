#pragma once

#include "values/attributes/MidiDeviceDirectory.h"

class MidiDeviceAccess;
class MidiSinkRegistry;

/**
    What a MIDI output device choice checks a name against: the sinks the
    processor core registered by name (the "Host" output, mixer tracks) and the
    outputs the system lists. Both references are borrowed and must outlive the
    directory. Message thread.
*/
class MidiSinkDirectory : public MidiDeviceDirectory
{
public:
    MidiSinkDirectory(const MidiSinkRegistry& registry, MidiDeviceAccess& devices) noexcept
        : registry(registry), devices(devices)
    {
    }

    bool isRegistered(const juce::String& name) const override;
    juce::StringArray getSystemDeviceNames() const override;

private:
    const MidiSinkRegistry& registry;
    MidiDeviceAccess& devices;
};
