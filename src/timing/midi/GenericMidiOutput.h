#pragma once

#include "timing/midi/MidiAppender.h"
#include "timing/midi/MidiIndicators.h"
#include "timing/midi/MidiSink.h"

#include <atomic>
#include <cstdint>

class PrintBuffer;

/**
    A sink whose events are taken block by block: the "Host" output. Each flush
    places the collected events delay samples later in a pending buffer; each
    takeBlock() hands on what falls into the slice being finished. Undelayed
    events collected while nothing waits are taken whole rather than copied.

    Its collection and both of its own buffers are reserved when it is made for
    maxEvents three-byte messages, and they trade places without ever growing:
    the audio thread never allocates here. Past that (more than about 32,000
    events collected in one render, or waiting at once), each event that does
    not fit is refused and counted in getDroppedEvents(), and the next flush
    prints "Host MIDI output full: N events dropped" to the console.
    Audio thread, both sides; made and destroyed on the message thread.
*/
class GenericMidiOutput : public MidiSink
{
public:
    /** The three-byte messages each buffer holds. */
    static constexpr int maxEvents = 32768;
    /** The bytes each buffer reserves: a message keeps 6 bytes besides its own 3. */
    static constexpr int reservedBytes = maxEvents * 9;

    GenericMidiOutput(const juce::String& name, MidiIndicators* indicators);

    juce::String getName() const override { return name; }
    void send(const juce::MidiBuffer& events, double sampleRate, int delaySamples) override;
    void sendAndClear(MidiAppender& collected, double sampleRate, int delaySamples) override;

    /** Where drops are reported; null: counted only. Any thread; the console is not owned and must outlive
        its use here. */
    void setConsole(PrintBuffer* lines) noexcept { console.store(lines, std::memory_order_release); }

    /** Adds the pending events at positions 0 to n - 1 to output and moves the rest n samples earlier. The
        output is the caller's: it should have room for a block's events. */
    void takeBlock(juce::MidiBuffer& output, int numSamples);

private:
    void deliver(MidiAppender& collected, double sampleRate, int delaySamples);

    juce::String name;
    MidiIndicators* indicators;
    juce::MidiBuffer pending, scratch;
    MidiAppender pendingAppender{pending}, scratchAppender{scratch};
    std::atomic<PrintBuffer*> console{nullptr};
};
