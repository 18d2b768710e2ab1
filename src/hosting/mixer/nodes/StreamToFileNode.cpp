/*
 * Feeds each block to the current sink and turns changes of the transport state into start and
 * stop calls on it.
 */
#include "hosting/mixer/nodes/StreamToFileNode.h"

namespace mixer::nodes
{

StreamToFileNode::StreamToFileNode()
    : MixerNode(BusesProperties().withInput("Stereo Input", juce::AudioChannelSet::stereo(), true))
{
}

void StreamToFileNode::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    // Loaded once, so the whole block works with one sink even if setSink swaps it meanwhile.
    auto* target = sink.load(std::memory_order_acquire);
    if (target == nullptr)
        return;

    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
        {
            const bool playing = position->getIsPlaying();
            // Only a change counts: a transport that keeps playing does not restart the sink at
            // every block.
            if (playing != wasPlaying)
            {
                wasPlaying = playing;
                if (playing)
                    target->start();
                else
                    target->stop();
            }
        }
    }

    target->write(buffer);
}

} // namespace mixer::nodes
