#pragma once

#include "hosting/mixer/nodes/MixerNode.h"

namespace mixer::nodes
{

/**
    "Track Input": where a track's audio input enters its chain. The audio the
    graph routes to its inputs leaves unchanged on the same outputs.
*/
class TrackInputNode : public MixerNode
{
public:
    TrackInputNode()
        : MixerNode(BusesProperties()
                        .withInput("Stereo Input", juce::AudioChannelSet::stereo(), true)
                        .withOutput("Stereo Output", juce::AudioChannelSet::stereo(), true))
    {
    }

    const juce::String getName() const override { return "Track Input"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
};

} // namespace mixer::nodes
