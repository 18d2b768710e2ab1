#pragma once

#include "timing/midi/MidiOutputThread.h"
#include "timing/midi/MidiSink.h"

#include <memory>

class MidiSinkRegistry;

/**
    The sink of one hardware MIDI output port. Each flush timestamps the
    block's events and queues them for the port's own sending thread, so the
    audio thread never waits on the device. Created on the message thread by
    whoever first needs the port; the caller registers it under the port's name
    and retains it. Its last release takes it out of the registry; destroying
    it stops the thread and silences every note the port still sounds.
*/
class PhysicalMidiOutput : public MidiSink
{
public:
    /** The three-byte messages the collection holds before it grows: what the ring takes with their
        12-byte headers. What the ring has no room for when a flush queues it is lost, unreported: the ring
        is fixed, so that the audio thread never waits on the port's thread. */
    static constexpr int maxEvents = MidiOutputThread::ringSize / (MidiOutputThread::headerSize + 3);
    /** The bytes the collection reserves: a message keeps 6 bytes besides its own 3. */
    static constexpr int reservedBytes = maxEvents * 9;

    PhysicalMidiOutput(MidiSinkRegistry* registry, const juce::String& deviceName, MidiIndicators* indicators,
                       MidiDeviceAccess& devices = MidiDeviceAccess::getSystem());
    ~PhysicalMidiOutput() override;

    juce::String getName() const override { return deviceName; }
    void onReleased() override;
    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override;

    bool hasDevice() const noexcept { return thread->hasDevice(); }

private:
    MidiSinkRegistry* registry;
    juce::String deviceName;
    MidiIndicators* indicators;
    std::unique_ptr<MidiOutputThread> thread;
};
