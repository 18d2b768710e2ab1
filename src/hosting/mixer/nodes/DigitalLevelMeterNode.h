#pragma once

#include "hosting/mixer/nodes/MixerNode.h"

#include <atomic>

namespace mixer::nodes
{

/**
    "Level Meter": listens to a stereo pair and publishes the largest absolute
    sample of each side since a reader last took it, limited to +10 dB. The
    audio is neither changed nor passed on.

    The audio thread raises the peaks with a full fence; the message thread
    takes them by exchanging them with 0 (atomicFloat::take) or zeroes them.
*/
class DigitalLevelMeterNode : public MixerNode
{
public:
    DigitalLevelMeterNode();

    const juce::String getName() const override { return "Level Meter"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Zeroes both peaks. */
    void reset() override;

    /** The right (true) or left (false) peak cell; lives as long as the node. */
    std::atomic<float>* getPeak(bool right) noexcept { return right ? &rightPeak : &leftPeak; }

private:
    std::atomic<float> leftPeak{0.0f};
    std::atomic<float> rightPeak{0.0f};
};

} // namespace mixer::nodes
