#pragma once

#include "hosting/mixer/nodes/MixerNode.h"
#include "timing/pools/AudioSink.h"

#include <atomic>

namespace mixer::nodes
{

/**
    "Stream to File": the mixer's recorder tap. Every block of the master mix
    goes to the sink; when the play head reports that the transport started or
    stopped, the sink is started or stopped first. Without a play head the sink
    gets every block and is never started or stopped.
*/
class StreamToFileNode : public MixerNode
{
public:
    StreamToFileNode();

    const juce::String getName() const override { return "Stream to File"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    /** The sink to feed, or none. Not owned; it must outlive the node or be unset first. Message thread. */
    void setSink(audio::AudioSink* newSink) noexcept { sink.store(newSink, std::memory_order_seq_cst); }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

private:
    std::atomic<audio::AudioSink*> sink{nullptr};
    bool wasPlaying = false; // audio thread's
};

} // namespace mixer::nodes
