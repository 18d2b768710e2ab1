#pragma once

#include <juce_core/juce_core.h>

/**
    What a MIDI device choice checks a name against: the processor core's
    registry of MIDI sources (or sinks), and the system's MIDI input (or output)
    devices as JUCE lists them. The MIDI device subsystem implements it over its
    registries; the choice keeps a reference. Message thread.
*/
class MidiDeviceDirectory
{
public:
    virtual ~MidiDeviceDirectory() = default;

    /** An entry of exactly that name (case-sensitive) is registered. */
    virtual bool isRegistered(const juce::String& name) const = 0;

    /** The names of the system's devices of the matching direction. */
    virtual juce::StringArray getSystemDeviceNames() const = 0;
};
