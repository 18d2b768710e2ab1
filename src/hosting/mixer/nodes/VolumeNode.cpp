/*
 * Applies one gain, derived from the volume parameter, equally to both channels of a block.
 */
#include "hosting/mixer/nodes/VolumeNode.h"

#include "foundation/text/LexicalConverters.h"

namespace mixer::nodes
{

VolumeNode::VolumeNode()
    : MixerNode(BusesProperties()
                    .withInput("Stereo Input", juce::AudioChannelSet::stereo(), true)
                    .withOutput("Stereo Output", juce::AudioChannelSet::stereo(), true))
{
    addNodeParameter("volume", 0.8f, lexical::iec268dB());
}

void VolumeNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // A cleared block is silent at any gain, so the ramps are left untouched.
    if (buffer.hasBeenCleared())
        return;

    // The parameter is a fader position, not a factor, so it is converted first.
    const float gain = volumeToGain(getParameterValue(0));
    ramps.apply(buffer, getNodeSampleRate(), gain, gain);
}

} // namespace mixer::nodes
