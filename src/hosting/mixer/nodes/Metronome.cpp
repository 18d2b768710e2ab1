/*
 * Synthesises a click and plays it on the beats that the play head passes. For each sample,
 * processBlock turns the musical position into a tick, compares it with the next expected beat
 * and, on a match, starts reading the click table. The expected beat, the last tick and the read
 * position survive from block to block, so beats and clicks may straddle block borders. The
 * setters hand over their values through atomics, and processBlock picks them up as it renders.
 */
#include "hosting/mixer/nodes/Metronome.h"

#include "hosting/mixer/nodes/GainRamp.h"
#include "timing/time/MusicalTime.h"

#include <array>
#include <cmath>

namespace mixer::nodes
{

namespace
{

// Must exceed clickLength: interpolation reads one value past the current position, up to index
// 530.
constexpr int tableSize = 536;

float lerp(float from, float to, int index, int first, int last) noexcept
{
    // Gives from at first and to at last. The two indices must differ, and an index outside them
    // extrapolates.
    return from + (to - from) * static_cast<float>(index - first) / static_cast<float>(last - first);
}

// A short woodblock-like click: a 35-sample attack to a 0.84 plateau, a sharp
// negative swing, then a slow decay to almost zero by sample 512.
std::array<float, tableSize> makeClick() noexcept
{
    std::array<float, tableSize> t{};
    for (int i = 0; i <= 35; ++i)
        t[static_cast<size_t>(i)] = lerp(0.0f, 0.824f, i, 0, 35);
    for (int i = 36; i <= 52; ++i)
        t[static_cast<size_t>(i)] = 0.8333f;
    t[53] = 0.8422f;
    t[54] = 0.026f;
    t[55] = -0.450f;
    t[56] = -0.132f;
    // The line is anchored at sample 56, already written above, so the curve continues without
    // repeating that value.
    for (int i = 57; i <= 70; ++i)
        t[static_cast<size_t>(i)] = lerp(-0.132f, -0.10f, i, 56, 70);
    // The exponent runs from just above 0 to 1, so the value shrinks from -0.10 to -0.063 at
    // sample 389, where the next segment takes over.
    for (int i = 71; i <= 389; ++i)
        t[static_cast<size_t>(i)] = -0.10f * std::pow(0.63f, static_cast<float>(i - 70) / 319.0f);
    // The tail stays a hair above zero so that the click's end is exactly where reading stops.
    constexpr float tail = 0.0001f;
    for (int i = 390; i <= 512; ++i)
        t[static_cast<size_t>(i)] = lerp(t[389], tail, i, 389, 512);
    for (int i = 513; i < tableSize; ++i)
        t[static_cast<size_t>(i)] = tail;
    return t;
}

} // namespace

Metronome::Metronome()
    : MixerNode(BusesProperties().withOutput("Stereo Output", juce::AudioChannelSet::mono(), true))
{
    // Builds the shared table now, so that the first block does not have to compute it on the
    // processing thread.
    getClickTable();
}

const float* Metronome::getClickTable() noexcept
{
    static const auto table = makeClick();
    return table.data();
}

void Metronome::setEnabled(bool shouldBeEnabled) noexcept
{
    enabled.store(shouldBeEnabled ? 1 : 0, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Metronome::setVolume(float newVolume) noexcept
{
    // NaN needs its own test because it passes through jlimit unchanged; it becomes 0.8, which is
    // unity.
    volume.store(std::isnan(newVolume) ? 0.8f : juce::jlimit(0.0f, 1.0f, newVolume),
                 std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_seq_cst);
}

void Metronome::setMetreSnapshot(const metre::MetreSnapshot* snapshot) noexcept
{
    // Release pairs with the acquire load in processBlock, so the snapshot's contents are visible
    // along with its pointer. Only the pointer is kept; the caller owns the snapshot.
    metreSnapshot.store(snapshot, std::memory_order_release);
}

Metronome::Beat Metronome::beatAt(std::int64_t tick, const metre::MetreSnapshot* snapshot) const noexcept
{
    Beat beat;
    if (snapshot != nullptr && snapshot->bars.spanCount() > 0)
    {
        const auto span = snapshot->bars.spanAt(tick);
        beat.spanStart = span.startTick;
        beat.numerator = span.numerator;
        // A quarter is 960 ticks, so an eighth-note beat in 6/8 is 3840 / 8 = 480.
        beat.beatTicks = span.denominator > 0 ? static_cast<int>(960 * 4 / span.denominator) : 960;
    }
    // Both values take part in divisors later. A denominator above 3840 would otherwise round the
    // beat down to 0 ticks.
    beat.beatTicks = juce::jmax(1, beat.beatTicks);
    beat.numerator = juce::jmax(1, beat.numerator);
    return beat;
}

std::int64_t Metronome::nextDivisionAfter(std::int64_t tick, const Beat& beat,
                                          const metre::MetreSnapshot* snapshot) noexcept
{
    if (snapshot != nullptr && snapshot->bars.spanCount() > 0)
        return snapshot->bars.nextDivision(tick, beat.beatTicks);

    // 4/4 from tick 0: beat lines are the multiples of the beat.
    const auto from = juce::jmax<std::int64_t>(tick, 0);
    // The result lies strictly after tick: with 960-tick beats, 959 gives 960, but 960 gives 1920.
    return (from / beat.beatTicks + 1) * beat.beatTicks;
}

void Metronome::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (!buffer.hasBeenCleared())
        buffer.clear();

    // A click already sounding plays to its end after the metronome is switched off.
    const bool on = isEnabled();
    if (!on && !clickActive)
        return;

    auto* head = getPlayHead();
    if (head == nullptr)
        return;

    const auto position = head->getPosition();
    if (!position)
        return;

    const double sampleRate = getNodeSampleRate();
    const double tempo = position->getBpm().orFallback(120.0);
    const bool playing = position->getIsPlaying();
    const bool looping = position->getIsLooping();
    const auto loop = position->getLoopPoints().orFallback(juce::AudioPlayHead::LoopPoints{});
    double p = position->getPpqPosition().orFallback(0.0);

    // At 120 BPM and 44100 Hz a quarter lasts 22050 samples, so one tick spans about 23 of them.
    const double quartersPerSample = tempo / 60.0 / sampleRate;
    // Keeps the click's pitch and length at other rates: at 88200 Hz the table advances by 0.5 per
    // sample.
    const double tableStep = 44100.0 / sampleRate;
    bool inLoop = looping && loop.ppqStart <= p && p < loop.ppqEnd;

    const auto* snapshot = metreSnapshot.load(std::memory_order_acquire);
    const float* table = getClickTable();
    const float gain = volumeToGain(getVolume());
    const int numChannels = buffer.getNumChannels();

    for (int i = 0; i < buffer.getNumSamples(); ++i)
    {
        const auto tick = metre::quartersToTicks(p);

        if (on && playing)
        {
            bool starts = false;
            // No beat is expected yet, or the position jumped forwards past it or backwards, as at
            // a loop's end. The click sounds only if the new tick is itself on a beat: landing on
            // 500 in 4/4 waits for 960, landing on 0 clicks at once.
            if (!nextDivision || tick > *nextDivision || (lastTick && tick < *lastTick))
            {
                const auto beat = beatAt(tick, snapshot);
                nextDivision = nextDivisionAfter(tick, beat, snapshot);
                starts = (tick - beat.spanStart) % beat.beatTicks == 0;
                if (starts)
                    accent = (tick - beat.spanStart) %
                                 (static_cast<std::int64_t>(beat.numerator) * beat.beatTicks) ==
                             0;
            }
            else if (tick == *nextDivision)
            {
                const auto beat = beatAt(tick, snapshot);
                // Moving the expected beat on at once makes the click start only once, although
                // the same tick usually recurs over several samples.
                nextDivision = nextDivisionAfter(tick, beat, snapshot);
                starts = true;
                // In 4/4 a bar is 3840 ticks: tick 960 leaves a remainder and is weak, 3840 leaves
                // none and is accented.
                accent =
                    (tick - beat.spanStart) % (static_cast<std::int64_t>(beat.numerator) * beat.beatTicks) ==
                    0;
            }
            lastTick = tick;

            if (starts)
            {
                // A click still sounding is not restarted; only its accent follows the new beat.
                if (!clickActive)
                    clickPosition = 0.0;
                clickActive = true;
            }
        }

        // Outside the transport test, so stopping does not cut a click short.
        if (clickActive)
        {
            const int n = static_cast<int>(clickPosition);
            const double f = clickPosition - n;
            const auto s = static_cast<float>((1.0 - f) * table[n] + f * table[n + 1]);
            // At unity gain an accented click peaks near 0.8422 x 3 = 2.53, a weak one near 0.76.
            float level = gain * 3.0f * s;
            if (!accent)
                level *= 0.3f;

            for (int channel = 0; channel < numChannels; ++channel)
                buffer.setSample(channel, i, level);

            clickPosition += tableStep;
            if (clickPosition >= clickLength)
                clickActive = false;
        }

        p += quartersPerSample;
        if (looping)
        {
            // Only a position that has been inside the loop wraps. One that starts before it plays
            // on into it, and one that starts beyond it runs on.
            if (loop.ppqStart <= p && p < loop.ppqEnd)
                inLoop = true;
            else if (inLoop)
                p -= loop.ppqEnd - loop.ppqStart;
        }
    }
}

} // namespace mixer::nodes
