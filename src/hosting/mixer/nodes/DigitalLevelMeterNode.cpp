#include "hosting/mixer/nodes/DigitalLevelMeterNode.h"

#include "foundation/parameters/MeterScale.h"

namespace mixer::nodes
{

DigitalLevelMeterNode::DigitalLevelMeterNode()
    : MixerNode(BusesProperties().withInput("Stereo Input", juce::AudioChannelSet::stereo(), true))
{
}

void DigitalLevelMeterNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A clear buffer holds zeros, which is what the meter should see: the flag is not consulted.
    const int numSamples = buffer.getNumSamples();
    std::atomic<float>* peaks[] = {&leftPeak, &rightPeak};

    for (int channel = 0; channel < 2; ++channel)
    {
        if (buffer.getNumChannels() <= channel)
            atomicFloat::clearAndFence(*peaks[channel]);
        else
            peakOf(*peaks[channel], buffer.getReadPointer(channel), numSamples, 1);
    }
}

void DigitalLevelMeterNode::reset()
{
    atomicFloat::clearAndFence(leftPeak);
    atomicFloat::clearAndFence(rightPeak);
}

} // namespace mixer::nodes
