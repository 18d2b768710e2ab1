#pragma once

#include "core/runtime/CvOutput.h"
#include "hosting/graph/BuiltInProcessor.h"
#include "hosting/mixer/nodes/Biquad.h"
#include "hosting/mixer/nodes/ChannelMap.h"
#include "hosting/mixer/nodes/CvOut.h"
#include "patch/dataflow/SequencerClients.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

namespace mixer::nodes
{

/**
    "CvOut": the graph node that turns the levels the patch writes into
    control voltages on up to 32 mono outputs. Output bus c carries CV channel
    c; the buses start disabled and the mixer enables those in use. Each
    channel in use holds its level between writes and passes it through a
    critically damped 500 Hz low-pass, so steps rise smoothly without
    overshoot; a channel without users outputs silence and forgets its level.

    The patch writes through getCv() on the audio thread (the sequencer
    module calls blockStarting at every engine block); processBlock then
    completes and filters the block in the graph render of the same slice.
    The channel map follows the bus layout on the message thread and reaches
    the audio thread as an immutable copy (ChannelMap): no lock, no wait.
    prepareToPlay hands the levels a new buffer without a lock (see CvOut);
    releaseResources asks the next block to start every channel afresh.

    No parameters, no state, no editor.
*/
class CvOutNode : public BuiltInProcessor, public SequencerClients::BlockClient, public CvOutput
{
public:
    static constexpr const char* nodeName = "CvOut";
    static constexpr const char* formatName = "cv";

    CvOutNode();
    ~CvOutNode() override;

    /** The node's description, whatever buses are enabled. */
    static juce::PluginDescription makeDescription();

    /** The levels the patch writes. */
    CvOut& getCv() noexcept { return cv; }

    // CvOutput: what the CV output operators write, always through the levels' clamp.
    void setLevel(int channel, float value, int samplePosition) noexcept override
    {
        cv.setLevel(channel, value, samplePosition);
    }
    void addUser(int channel) noexcept override { cv.addUser(channel); }
    void removeUser(int channel) noexcept override { cv.removeUser(channel); }

    /** Engine block start, audio thread: nothing of the block is written yet. */
    void blockStarting() override { cv.beginBlock(); }

    /** Recomputes the channel map from the enabled buses. Message thread. */
    void updateChannelMap();

    /** The processing-buffer channel of CV channel c, -1 when its bus is disabled. Message thread. */
    int getMappedChannel(int channel) const noexcept;

    const juce::String getName() const override { return nodeName; }
    void prepareToPlay(double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    bool canAddBus(bool) const override { return true; }
    bool canRemoveBus(bool) const override { return true; }
    void processorLayoutsChanged() override { updateChannelMap(); }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    void fillInPluginDescription(juce::PluginDescription& description) const override;

    // Hosts that still ask through the old per-channel queries see nameless
    // channels in pairs, as the node has always answered them.
    const juce::String getInputChannelName(int) const override { return {}; }
    const juce::String getOutputChannelName(int) const override { return {}; }
    bool isInputChannelStereoPair(int) const override { return true; }
    bool isOutputChannelStereoPair(int) const override { return true; }

private:
    static BusesProperties makeBuses();

    CvOut cv;
    std::array<Biquad, CvOut::numChannels> filters;
    std::atomic<bool> resetRequested{false};
    ChannelMap channelMap;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CvOutNode)
};

} // namespace mixer::nodes
