/*
 * Scales samples by gains that move in a straight line to their target. volumeToGain turns a fader
 * volume into a factor, and GainRamp walks one channel towards its factor by a fixed step per
 * sample, derived from the sample rate and the ramp length. The gain reached carries over to the
 * next block, so each channel needs its own ramp. GainRampPair sets the rate on both ramps before
 * it moves them.
 */
#include "hosting/mixer/nodes/GainRamp.h"

#include "foundation/parameters/MeterScale.h"

#include <cmath>

namespace mixer::nodes
{

float volumeToGain(float volume) noexcept
{
    // The position is formed in single precision, as the fader stores it: 100 x 0.8f is then exactly
    // 80, so unity is exactly 1 and a steady fader at unity leaves the samples untouched.
    const float position = 100.0f * volume;
    const auto dB = static_cast<float>(meterScale::scaledToDb(position, meterScale::plusTenDb));
    // Decibels become an amplitude factor through dB / 20: 0 dB gives 1 and +10 dB about 3.162.
    return static_cast<float>(std::pow(10.0, static_cast<double>(dB) * 0.05));
}

void GainRamp::setSampleRate(double newSampleRate) noexcept
{
    // Cheap enough to call every block: an unchanged rate skips the division. Zero, negative and
    // NaN rates are ignored, which keeps step finite.
    if (newSampleRate != sampleRate && newSampleRate > 0.0)
    {
        sampleRate = newSampleRate;
        updateStep();
    }
}

void GainRamp::setRampLength(double milliseconds) noexcept
{
    if (milliseconds != rampMs && milliseconds > 0.0)
    {
        rampMs = milliseconds;
        updateStep();
    }
}

void GainRamp::updateStep() noexcept
{
    // At 44100 Hz and 4 ms this is 1000 / 176400, about 0.00567, so a rise from 0 to 1 takes 177
    // samples.
    step = static_cast<float>(1000.0 / (sampleRate * rampMs));
}

void GainRamp::apply(juce::AudioBuffer<float>& buffer, int channel, float targetGain) noexcept
{
    if (buffer.hasBeenCleared())
    {
        // Silence hides a jump, so the ramp can finish at once.
        current = targetGain;
        return;
    }

    const int numSamples = buffer.getNumSamples();

    if (targetGain == current)
    {
        if (targetGain == 0.0f)
        {
            // Clearing one channel leaves the buffer's clear flag as it was.
            juce::FloatVectorOperations::clear(buffer.getWritePointer(channel), numSamples);
        }
        else if (targetGain != 1.0f)
        {
            juce::FloatVectorOperations::multiply(buffer.getWritePointer(channel), targetGain, numSamples);
        }
        return;
    }

    auto* samples = buffer.getWritePointer(channel);
    const bool rising = targetGain > current;

    for (int i = 0; i < numSamples; ++i)
    {
        samples[i] *= current;
        current = rising ? current + step : current - step;

        if (rising ? current >= targetGain : current <= targetGain)
        {
            // Landing exactly on the target removes the last step's overshoot and lets the
            // equality test above succeed in the next block.
            current = targetGain;
            juce::FloatVectorOperations::multiply(samples + i + 1, targetGain, numSamples - i - 1);
            return;
        }
    }
}

void GainRampPair::apply(juce::AudioBuffer<float>& buffer, double sampleRate, float left,
                         float right) noexcept
{
    ramps[0].setSampleRate(sampleRate);
    ramps[1].setSampleRate(sampleRate);

    if (buffer.getNumChannels() < 1)
        return;

    ramps[0].apply(buffer, 0, left);
    if (buffer.getNumChannels() >= 2)
        ramps[1].apply(buffer, 1, right);
}

} // namespace mixer::nodes
