/*
 * Ties a sink to the sending thread of one port: construction opens it, send() only queues for it,
 * and destruction silences it.
 */
#include "timing/midi/PhysicalMidiOutput.h"

#include "timing/midi/MidiSinkRegistry.h"

PhysicalMidiOutput::PhysicalMidiOutput(MidiSinkRegistry* r, const juce::String& name, MidiIndicators* i,
                                       MidiDeviceAccess& devices)
    : MidiSink(reservedBytes), registry(r), deviceName(name), indicators(i),
      thread(std::make_unique<MidiOutputThread>(name, i, devices))
{
    thread->open();
}

PhysicalMidiOutput::~PhysicalMidiOutput()
{
    thread->stopAndSilence();
}

void PhysicalMidiOutput::onReleased()
{
    // Touch no member after remove(), since the registry may have held the last ownership of this
    // sink.
    if (registry != nullptr)
        registry->remove(this);
}

void PhysicalMidiOutput::send(const juce::MidiBuffer& events, double sampleRate, int delaySamples)
{
    thread->queue(events, sampleRate, delaySamples);
}
