/*
 * On each frame the ballistics run once and a moving result joins the history; the pair lying the
 * delay's count back becomes what paint draws.
 */
#include "ui/pages/mixer/Meter.h"

#include "hosting/mixer/MuteSoloGroup.h"
#include "ui/pages/mixer/MixerKnobs.h"

Meter::Meter(std::atomic<float>& cell, PerFrame& frames, const juce::AudioProcessor* node,
             mixer::MuteSoloGroup& g, MeterBallistics::Clock clock)
    : ballistics(cell, std::move(clock)), perFrame(frames), muteSoloNode(node), group(g)
{
    // The history never holds more than the longest delay and the newest pair.
    history.reserve(maxDelayFrames + 2);
    setBufferedToImage(true);
    setInterceptsMouseClicks(false, false);
    perFrame.addListener(this);
}

Meter::~Meter()
{
    perFrame.removeListener(this);
}

void Meter::setDelayFrames(int frames) noexcept
{
    // The lower limit matters to onFrame, whose cast to size_t would turn a negative delay into a
    // huge one and freeze the bar.
    delayFrames.store(juce::jlimit(0, maxDelayFrames, frames), std::memory_order_seq_cst);
}

bool Meter::isInactive() const
{
    return muteSoloNode != nullptr && !group.isAudible(*muteSoloNode, false);
}

void Meter::paint(juce::Graphics& g)
{
    paintLevelBar(*this, g, shownLevel, shownPeak, isInactive());
}

void Meter::onFrame()
{
    if (ballistics.update())
        history.emplace_back(ballistics.getLevel(), ballistics.getPeak());
    const auto n = static_cast<size_t>(getDelayFrames());
    // With n = 2 the pairs A and B only wait; C makes three, so index 0, A, is shown and B and C
    // stay queued.
    if (n >= history.size())
        return;
    const auto shown = history[history.size() - 1 - n];
    history.erase(history.begin(), history.end() - static_cast<std::ptrdiff_t>(n));
    if (shown.first == shownLevel && shown.second == shownPeak)
        return;
    shownLevel = shown.first;
    shownPeak = shown.second;
    repaint();
}
