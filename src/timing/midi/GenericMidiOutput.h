#pragma once

#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSink.h"

/**
    A sink whose events are taken block by block: the "Host" output. Each flush
    places the collected events delay samples later in a pending buffer; each
    takeBlock() hands on what falls into the slice being finished. Undelayed
    events collected while nothing waits are taken whole rather than copied.
    Audio thread, both sides.
*/
class GenericMidiOutput : public MidiSink
{
public:
    GenericMidiOutput(const juce::String& name, MidiIndicators* indicators);

    juce::String getName() const override { return name; }
    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override;
    void sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples) override;

    /** Adds the pending events at positions 0 to n - 1 to output and moves the rest n samples earlier. */
    void takeBlock(juce::MidiBuffer& output, int numSamples);

private:
    juce::String name;
    MidiIndicators* indicators;
    juce::MidiBuffer pending, scratch;
    MidiAppender pendingAppender{pending}, scratchAppender{scratch};
};
