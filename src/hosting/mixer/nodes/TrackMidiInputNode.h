#pragma once

#include "hosting/mixer/nodes/MixerNode.h"
#include "timing/midi/MidiAppender.h"

namespace mixer::nodes
{

/**
    "MIDI Bus": delivers the MIDI that the patch sends to a track. The track's
    bus sink appends each block's events to getPending() when the sinks are
    flushed; the next processBlock emits them at their own sample positions
    and empties the pending buffer.

    Both sides run on the audio thread, one after the other, so the node takes
    no lock. The pending buffer is reserved for maxEvents three-byte messages,
    so that ordinary blocks never allocate; a denser one grows it.
*/
class TrackMidiInputNode : public MixerNode
{
public:
    static constexpr int maxEvents = 4096;
    /** A message keeps 6 bytes besides its own 3. */
    static constexpr int reservedBytes = maxEvents * 9;

    TrackMidiInputNode() : MixerNode(BusesProperties()) { pending.ensureSize(reservedBytes); }

    const juce::String getName() const override { return "MIDI Bus"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        // Appended rather than inserted one by one: a dense block costs time linear in its events.
        MidiAppender(midi).addEvents(pending, 0, -1, 0);
        pending.clear();
    }

    /** The events waiting for the next block. Audio thread. */
    juce::MidiBuffer& getPending() noexcept { return pending; }

private:
    juce::MidiBuffer pending;
};

} // namespace mixer::nodes
