#pragma once

#include "hosting/mixer/nodes/MuteSoloNode.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace nodetest
{

/** A play head that reports whatever the test set last. */
class FixedPlayHead : public juce::AudioPlayHead
{
public:
    juce::Optional<PositionInfo> getPosition() const override { return info; }

    void set(double ppq, double bpm, bool playing)
    {
        info.setPpqPosition(ppq);
        info.setBpm(bpm);
        info.setIsPlaying(playing);
    }

    void setLoop(double start, double end)
    {
        info.setIsLooping(true);
        info.setLoopPoints(LoopPoints{start, end});
    }

    PositionInfo info;
};

/** The mixer's solo rule over a fixed set of mute/solo nodes; allocates nothing when asked. */
class SoloRule : public mixer::nodes::MuteSoloNode::Group
{
public:
    explicit SoloRule(std::vector<const juce::AudioProcessor*> members) : members(std::move(members)) {}

    bool isAudible(const juce::AudioProcessor& node, bool) override
    {
        using mixer::nodes::MuteSoloNode;
        if (MuteSoloNode::isMuted(node))
            return false;
        if (MuteSoloNode::isSoloed(node))
            return true;
        for (auto* other : members)
            if (other != &node && MuteSoloNode::isSoloed(*other))
                return false;
        return true;
    }

private:
    std::vector<const juce::AudioProcessor*> members;
};

/** A block of the given size whose samples all hold the value (so it is not flagged clear). */
inline juce::AudioBuffer<float> filledBlock(int channels, int samples, float value)
{
    juce::AudioBuffer<float> buffer(channels, samples);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill(buffer.getWritePointer(c), value, samples);
    return buffer;
}

/** Indices where a click starts: the sample before the first non-zero one after at least `gap` zeros. */
inline std::vector<int> clickOnsets(const juce::AudioBuffer<float>& buffer, int gap = 1000)
{
    std::vector<int> onsets;
    int zeros = gap;
    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        if (buffer.getSample(0, i) == 0.0f)
        {
            ++zeros;
            continue;
        }
        if (zeros >= gap)
            onsets.push_back(i - 1);
        zeros = 0;
    }
    return onsets;
}

/** The largest absolute sample of channel 0 from begin up to end. */
inline float peakBetween(const juce::AudioBuffer<float>& buffer, int begin, int end)
{
    float peak = 0.0f;
    for (int i = begin; i < end && i < buffer.getNumSamples(); ++i)
        peak = juce::jmax(peak, std::abs(buffer.getSample(0, i)));
    return peak;
}

} // namespace nodetest
