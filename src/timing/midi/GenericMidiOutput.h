#pragma once

#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSink.h"

/**
    A sink whose events are taken block by block: the "Host" output. Each flush
    places the collected events delay samples later in a pending buffer; each
    takeBlock() hands on what falls into the slice being finished. Undelayed
    events collected while nothing waits are taken whole rather than copied.

    Its collection and both of its own buffers are reserved when it is made for
    maxEvents three-byte messages, and they trade places rather than copy: up to
    that the audio thread never allocates here. A render that brings more (over
    about 32,000 events collected at once, or waiting at once) grows the buffers
    it fills, which then keep their size; no event is refused.
    Audio thread, both sides; made and destroyed on the message thread.
*/
class GenericMidiOutput : public MidiSink
{
public:
    /** The three-byte messages each buffer holds before it grows. */
    static constexpr int maxEvents = 32768;
    /** The bytes each buffer reserves: a message keeps 6 bytes besides its own 3. */
    static constexpr int reservedBytes = maxEvents * 9;

    GenericMidiOutput(const juce::String& name, MidiIndicators* indicators);

    juce::String getName() const override { return name; }
    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override;
    void sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples) override;

    /** Adds the pending events at positions 0 to n - 1 to output and moves the rest n samples earlier. The
        output is the caller's: it should have room for a block's events. */
    void takeBlock(juce::MidiBuffer& output, int numSamples);

private:
    juce::String name;
    MidiIndicators* indicators;
    juce::MidiBuffer pending, scratch;
    MidiAppender pendingAppender{pending}, scratchAppender{scratch};
};
