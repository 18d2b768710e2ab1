/*
 * Turns the group's verdict on this node into a stereo gain of 1 or 0 and leaves the transition to
 * the ramps. Processing never reads the switches itself; the static queries expose them for a
 * plain processor reference.
 */
#include "hosting/mixer/nodes/MuteSoloNode.h"

#include "foundation/text/LexicalConverters.h"

namespace mixer::nodes
{

namespace
{

// The cast makes any other kind of processor read as off, so callers need not check the type
// first.
bool switchOn(const juce::AudioProcessor& node, int index) noexcept
{
    auto* muteSolo = dynamic_cast<const MuteSoloNode*>(&node);
    return muteSolo != nullptr && muteSolo->getParameterValue(index) >= 0.5f;
}

} // namespace

MuteSoloNode::MuteSoloNode()
    : MixerNode(BusesProperties()
                    .withInput("Stereo Input", juce::AudioChannelSet::stereo(), true)
                    .withOutput("Stereo Output", juce::AudioChannelSet::stereo(), true))
{
    addNodeParameter("mute", 0.0f, lexical::offOn());
    addNodeParameter("solo", 0.0f, lexical::offOn());
}

bool MuteSoloNode::isMuted(const juce::AudioProcessor& node) noexcept
{
    return switchOn(node, muteIndex);
}

bool MuteSoloNode::isSoloed(const juce::AudioProcessor& node) noexcept
{
    return switchOn(node, soloIndex);
}

void MuteSoloNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.hasBeenCleared())
        return;

    auto* rule = getGroup();
    // The true argument marks an audio-thread call.
    const float target = rule != nullptr && rule->isAudible(*this, true) ? 1.0f : 0.0f;
    ramps.apply(buffer, getNodeSampleRate(), target, target);
}

} // namespace mixer::nodes
