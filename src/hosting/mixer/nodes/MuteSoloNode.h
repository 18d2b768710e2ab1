#pragma once

#include "hosting/mixer/nodes/GainRamp.h"
#include "hosting/mixer/nodes/MixerNode.h"

#include <atomic>

namespace mixer::nodes
{

/**
    "Mute/Solo": lets a track's audio through or fades it out, as the mixer's
    mute/solo group decides from every track's "mute" and "solo" switches
    (each on at 0.5 and above): muted is silent, else soloed is heard, else a
    track is silent while any other one is soloed. Switching fades over at
    most 4 ms. A node without a group is silent.
*/
class MuteSoloNode : public MixerNode
{
public:
    /** The mixer-wide rule over all tracks' mute/solo nodes. */
    class Group
    {
    public:
        virtual ~Group() = default;

        /**
            Whether the node should be heard. With audioThread set the call comes
            from the node's processing and must neither allocate nor lock.
        */
        virtual bool isAudible(const juce::AudioProcessor& node, bool audioThread) = 0;
    };

    static constexpr int muteIndex = 0;
    static constexpr int soloIndex = 1;

    MuteSoloNode();

    const juce::String getName() const override { return "Mute/Solo"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    /** Both parameters are switches. */
    bool isParameterToggle(int) const override { return true; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    /** Set once by the track right after creating the node; the group must outlive it. */
    void setGroup(Group* newGroup) noexcept { group.store(newGroup, std::memory_order_seq_cst); }
    Group* getGroup() const noexcept { return group.load(std::memory_order_relaxed); }

    /** Whether a mute/solo node's switch is on; false for any other processor. */
    static bool isMuted(const juce::AudioProcessor& node) noexcept;
    static bool isSoloed(const juce::AudioProcessor& node) noexcept;

private:
    GainRampPair ramps;
    std::atomic<Group*> group{nullptr};
};

} // namespace mixer::nodes
