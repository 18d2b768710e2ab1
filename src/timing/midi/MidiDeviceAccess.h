#pragma once

#include <juce_audio_devices/juce_audio_devices.h>

#include <memory>

/** An open hardware MIDI output port. Used by one thread at a time. */
class MidiOutputDevice
{
public:
    virtual ~MidiOutputDevice() = default;
    virtual void sendMessageNow(const juce::MidiMessage& message) = 0;
};

/** An open hardware MIDI input port; it calls its callback on its own thread once started. */
class MidiInputDevice
{
public:
    virtual ~MidiInputDevice() = default;
    virtual void start() = 0;
    virtual void stop() = 0;
};

/**
    The MIDI ports and the clock that hardware endpoints use. getSystem() is
    JUCE's devices and high-resolution millisecond counter; tests hand the
    endpoints an in-process one instead. Every member is callable from any thread.
*/
class MidiDeviceAccess
{
public:
    virtual ~MidiDeviceAccess() = default;

    virtual juce::StringArray getOutputNames() = 0;
    /** The output of exactly that name, or null when it is missing or fails to open. */
    virtual std::unique_ptr<MidiOutputDevice> openOutput(const juce::String& name) = 0;

    virtual juce::StringArray getInputNames() = 0;
    /** The input of exactly that name, calling back into the callback once started; null when missing. */
    virtual std::unique_ptr<MidiInputDevice> openInput(const juce::String& name,
                                                       juce::MidiInputCallback& callback) = 0;

    /** Milliseconds on a monotonic high-resolution counter. Lock-free. */
    virtual double getMillisecondCounterHiRes() = 0;

    /** JUCE's devices and clock, shared by the whole program. */
    static MidiDeviceAccess& getSystem();
};
