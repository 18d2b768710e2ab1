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
    no lock. The pending buffer is reserved for maxEvents three-byte messages;
    the bus sink adds only what fits (hasRoomFor()), so it never grows.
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
        midi.addEvents(pending, 0, -1, 0);
        pending.clear();
    }

    /** The events waiting for the next block. Audio thread. */
    juce::MidiBuffer& getPending() noexcept { return pending; }

    /** Whether one more event of numBytes keeps the pending buffer within its reserve. Audio thread. */
    bool hasRoomFor(int numBytes) const noexcept
    {
        return pending.data.size() + (int)(sizeof(juce::int32) + sizeof(juce::uint16)) + numBytes <=
               reservedBytes;
    }

private:
    juce::MidiBuffer pending;
};

} // namespace mixer::nodes
