#pragma once

#include "hosting/mixer/nodes/MuteSoloNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <set>
#include <vector>

namespace mixer
{

/**
    The mixer-wide solo rule over the mute/solo nodes of all tracks: a muted
    track is silent; else a soloed one is heard; else a track is silent while
    any other member is soloed. Muting wins over soloing on one track, and a
    track that is both still silences every track that is not soloed.

    The message thread changes the members; the render threads read them.
    With several render threads, mute/solo nodes of different tracks ask at
    the same time, so the members are handed over as an immutable snapshot
    behind one atomic pointer that any number of readers load. A reader counts
    itself in while it reads; the message thread frees a replaced snapshot
    once it has seen the count at zero after the exchange, so no reader ever
    meets a freed snapshot. Readers neither allocate nor lock nor wait.

    Owned by the mixer; tracks add their node when made and remove it before
    it leaves the graph.
*/
class MuteSoloGroup : public nodes::MuteSoloNode::Group
{
public:
    MuteSoloGroup();
    /** Waits for readers still inside; every node must have let go of the group. */
    ~MuteSoloGroup() override;

    /** Message thread. Returns once no reader can still reach the snapshot it replaced. */
    void add(const juce::AudioProcessor* node);
    void remove(const juce::AudioProcessor* node);

    bool contains(const juce::AudioProcessor* node) const { return members.count(node) != 0; }

    /**
        Whether the node is heard. With audioThread set, any render thread: reads
        the newest published snapshot; otherwise (message thread) the members.
    */
    bool isAudible(const juce::AudioProcessor& node, bool audioThread) override;

private:
    using Snapshot = std::vector<const juce::AudioProcessor*>;

    void publish();
    template <typename Members>
    static bool noOtherSolo(const juce::AudioProcessor& node, const Members& others);

    std::set<const juce::AudioProcessor*> members;
    std::atomic<const Snapshot*> published;
    std::atomic<int> readers{0};

    JUCE_DECLARE_NON_COPYABLE(MuteSoloGroup)
};

} // namespace mixer
