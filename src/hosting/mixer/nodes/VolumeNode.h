#pragma once

#include "hosting/mixer/nodes/GainRamp.h"
#include "hosting/mixer/nodes/MixerNode.h"

namespace mixer::nodes
{

/**
    "Gain": a track's fader, and the gain of a send. Parameter "volume" on the
    fader scale (0.8 unity, 1 is +10 dB, 0 is -70 dB: quiet, not silent);
    changes move along 4 ms ramps, and a block flagged clear costs nothing.
*/
class VolumeNode : public MixerNode
{
public:
    VolumeNode();

    const juce::String getName() const override { return "Gain"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    GainRampPair ramps;
};

} // namespace mixer::nodes
