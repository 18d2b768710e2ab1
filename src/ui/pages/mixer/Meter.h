#pragma once

#include "foundation/parameters/MeterBallistics.h"
#include "widgets/perframe/PerFrame.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <utility>
#include <vector>

namespace mixer
{
class MuteSoloGroup;
}

/**
    One channel's level meter of a track: the ballistics of the level-meter
    node's peak cell, shown a number of moving frames late so that tracks with
    less plug-in latency stay aligned with the slowest one (the delay is
    written by MeterFrameDelay, at most maxDelayFrames), grey while the track
    is not heard. Repaints only when the shown pair changes. Message thread.
*/
class Meter : public juce::Component, private PerFrame::Listener
{
public:
    static constexpr int maxDelayFrames = 300;

    Meter(std::atomic<float>& peakCell, PerFrame& perFrame, const juce::AudioProcessor* muteSoloNode,
          mixer::MuteSoloGroup& group, MeterBallistics::Clock clock = {});
    ~Meter() override;

    void paint(juce::Graphics& g) override;
    void onFrame() override;

    /** Any thread; limited to 0 .. maxDelayFrames. */
    void setDelayFrames(int frames) noexcept;
    int getDelayFrames() const noexcept { return delayFrames.load(std::memory_order_seq_cst); }
    float getShownLevel() const noexcept { return shownLevel; }
    float getShownPeak() const noexcept { return shownPeak; }
    /** Whether the bar is drawn grey: the track is muted, or another one soloed. */
    bool isInactive() const;

private:
    MeterBallistics ballistics;
    PerFrame& perFrame;
    const juce::AudioProcessor* muteSoloNode;
    mixer::MuteSoloGroup& group;
    float shownLevel = 0.0f;
    float shownPeak = 0.0f;
    std::atomic<int> delayFrames{0};
    std::vector<std::pair<float, float>> history;
};
