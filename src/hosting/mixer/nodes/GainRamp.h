#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace mixer::nodes
{

/**
    The gain of a volume value 0..1 on the fader scale that tops out at +10 dB:
    0.8 is unity, 1.0 is +10 dB and 0 is -70 dB (quiet, not silent). Any thread.
*/
float volumeToGain(float volume) noexcept;

/**
    Moves one channel's gain to its target without jumps: a full swing from 0
    to 1 takes rampMs. Starts at gain 0, so a node's first block fades in.
    Audio thread; allocates nothing.
*/
class GainRamp
{
public:
    void setSampleRate(double newSampleRate) noexcept;
    void setRampLength(double milliseconds) noexcept;

    /** Brings the channel's samples to the target gain, ramping from where the last block ended. */
    void apply(juce::AudioBuffer<float>& buffer, int channel, float targetGain) noexcept;

    float getCurrent() const noexcept { return current; }
    float getStep() const noexcept { return step; }

private:
    void updateStep() noexcept;

    double sampleRate = 44100.0;
    double rampMs = 4.0;
    float step = static_cast<float>(1000.0 / (44100.0 * 4.0));
    float current = 0.0f;
};

/**
    The two ramps of a stereo node. A one-channel buffer has only its left
    channel processed. Audio thread; allocates nothing.
*/
class GainRampPair
{
public:
    /** Brings both ramps to the rate, then moves channel 0 towards left and channel 1 towards right. */
    void apply(juce::AudioBuffer<float>& buffer, double sampleRate, float left, float right) noexcept;

private:
    GainRamp ramps[2];
};

} // namespace mixer::nodes
