#pragma once

#include "hosting/mixer/nodes/MixerNode.h"

namespace mixer::nodes
{

/**
    "MIDI Bus": delivers the MIDI that the patch sends to a track. The track's
    bus sink appends each block's events to getPending() when the sinks are
    flushed; the next processBlock emits them at their own sample positions
    and empties the pending buffer.

    Both sides run on the audio thread, one after the other, so the node takes
    no lock. The pending buffer has room for 4096 bytes of events before it
    would grow.
*/
class TrackMidiInputNode : public MixerNode
{
public:
    static constexpr int reservedBytes = 4096;

    TrackMidiInputNode() : MixerNode(BusesProperties()) { pending.ensureSize(reservedBytes); }

    const juce::String getName() const override { return "MIDI Bus"; }
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }

    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer& midi) override
    {
        midi.addEvents(pending, 0, -1, 0);
        pending.clear();
    }

    /** The events waiting for the next block. Audio thread. */
    juce::MidiBuffer& getPending() noexcept { return pending; }

private:
    juce::MidiBuffer pending;
};

} // namespace mixer::nodes
