#pragma once

#include "values/attributes/MidiDeviceDirectory.h"

class MidiDeviceAccess;
class MidiSourceRegistry;

/**
    What a MIDI input device choice checks a name against: the sources the
    processor core registered by name and the inputs the system lists. Both
    references are borrowed and must outlive the directory. Message thread.
*/
class MidiSourceDirectory : public MidiDeviceDirectory
{
public:
    MidiSourceDirectory(const MidiSourceRegistry& registry, MidiDeviceAccess& devices) noexcept
        : registry(registry), devices(devices)
    {
    }

    bool isRegistered(const juce::String& name) const override;
    juce::StringArray getSystemDeviceNames() const override;

private:
    const MidiSourceRegistry& registry;
    MidiDeviceAccess& devices;
};
