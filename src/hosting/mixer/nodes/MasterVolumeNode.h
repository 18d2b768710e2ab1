#pragma once

#include "hosting/mixer/nodes/ChannelMap.h"
#include "hosting/mixer/nodes/GainRamp.h"
#include "hosting/mixer/nodes/MixerNode.h"

#include <array>

namespace mixer::nodes
{

/**
    "Master": the mixer's master volume. Sixteen stereo input buses (all
    enabled) take the tracks' output pairs; sixteen stereo output buses start
    disabled, and the mixer enables those it routes to the device. Every
    enabled output bus carries its input bus scaled by the "volume" gain.

    Output slot s stands for channel s mod 2 of output bus s div 2. The slot
    map follows the bus layout (message thread) and reaches the audio thread
    as an immutable copy (ChannelMap), so processing never waits for it.
*/
class MasterVolumeNode : public MixerNode
{
public:
    static constexpr int numBuses = 16;
    static constexpr int numSlots = 2 * numBuses;
    static_assert(numSlots == ChannelMap::numSlots);

    MasterVolumeNode();

    const juce::String getName() const override { return "Master"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool canAddBus(bool) const override { return true; }
    bool canRemoveBus(bool) const override { return true; }
    void processorLayoutsChanged() override { updateChannelMap(); }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Recomputes the slot map from the enabled output buses. Message thread. */
    void updateChannelMap();

    /** The buffer channel of an output slot, -1 when its bus is disabled. Message thread. */
    int getMappedChannel(int slot) const noexcept;

private:
    static BusesProperties makeBuses();

    std::array<GainRamp, numSlots> ramps;
    ChannelMap channelMap;
};

} // namespace mixer::nodes
