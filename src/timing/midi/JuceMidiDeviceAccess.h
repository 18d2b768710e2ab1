/*
 * Declares the access to real MIDI ports, which are listed and opened by name; the caller owns
 * each opened port and must expect null when opening fails.
 */
#pragma once

#include "timing/midi/MidiDeviceAccess.h"

/** MidiDeviceAccess over JUCE's MIDI devices and its high-resolution millisecond counter. */
class JuceMidiDeviceAccess : public MidiDeviceAccess
{
public:
    juce::StringArray getOutputNames() override;
    std::unique_ptr<MidiOutputDevice> openOutput(const juce::String& name) override;
    juce::StringArray getInputNames() override;
    std::unique_ptr<MidiInputDevice> openInput(const juce::String& name,
                                               juce::MidiInputCallback& callback) override;
    double getMillisecondCounterHiRes() override;
};
