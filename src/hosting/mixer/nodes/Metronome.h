#pragma once

#include "hosting/mixer/nodes/MixerNode.h"
#include "timing/time/MetreSnapshot.h"

#include <atomic>
#include <cstdint>
#include <optional>

namespace mixer::nodes
{

/**
    "Metronome": plays a click on every beat of the time signature while the
    transport plays, stronger on the first beat of each bar. Beats are the
    denominator's note value (quarters in 4/4, eighths in 6/8) and come from
    the metre snapshot's bar timeline; the musical position comes from the play
    head. Every block starts from silence; the click is written into every
    channel of the buffer.

    setEnabled, setVolume and setMetreSnapshot may be called from any thread;
    the snapshot must stay valid while a slice renders (the core replaces it
    only between slices). Everything else belongs to the processing thread,
    which allocates nothing and takes no lock here.
*/
class Metronome : public MixerNode
{
public:
    /** Table samples a click lasts; the table was recorded at 44100 Hz. */
    static constexpr int clickLength = 530;

    Metronome();

    const juce::String getName() const override { return "Metronome"; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }

    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void setEnabled(bool shouldBeEnabled) noexcept;
    /** 0..1 on the fader scale: 0.8 is unity, 1 is +10 dB. Values outside are clamped. */
    void setVolume(float newVolume) noexcept;
    /** The newest metre; null plays 4/4 from tick 0. */
    void setMetreSnapshot(const metre::MetreSnapshot* snapshot) noexcept;

    bool isEnabled() const noexcept { return enabled.load(std::memory_order_relaxed) != 0; }
    float getVolume() const noexcept { return volume.load(std::memory_order_relaxed); }

    /** The recorded click, clickLength + 1 values read (peak about 0.84). */
    static const float* getClickTable() noexcept;

private:
    struct Beat
    {
        std::int64_t spanStart = 0;
        int numerator = 4;
        int beatTicks = 960;
    };

    Beat beatAt(std::int64_t tick, const metre::MetreSnapshot* snapshot) const noexcept;
    static std::int64_t nextDivisionAfter(std::int64_t tick, const Beat& beat,
                                          const metre::MetreSnapshot* snapshot) noexcept;

    bool clickActive = false;
    bool accent = false;
    double clickPosition = 0.0;
    std::atomic<int> enabled{0};
    std::atomic<float> volume{1.0f};
    std::optional<std::int64_t> nextDivision;
    std::optional<std::int64_t> lastTick;
    std::atomic<const metre::MetreSnapshot*> metreSnapshot{nullptr};
};

} // namespace mixer::nodes
