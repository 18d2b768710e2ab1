/*
 * Turns a frequency in Hz into a running phase and its increment per sample. Both persist between
 * blocks, so the ramp continues where the last block stopped. render treats a varying frequency
 * sample by sample and a constant one in runs, writing one increment for the block; renderOne does
 * one sample per call. setSampleRate must come before rendering, because the inverse rate starts
 * at 0 and would hold the phase still.
 */
#include "ugen/UGPhasorHz.h"

#include <algorithm>
#include <cmath>

UGPhasorHz::UGPhasorHz()
{
    numInputs = 1;
    numOutputs = 2;
    wantsSampleRate = true;
}

std::unique_ptr<Module> UGPhasorHz::create()
{
    return std::make_unique<UGPhasorHz>();
}

void UGPhasorHz::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &outPhase);
    outputs.bind(1, &outIncrement);
}

void UGPhasorHz::setSampleRate(float hz)
{
    // The same frequency has to be converted again at the new rate, so the remembered one is
    // replaced.
    lastFrequency = -100.0f;
    inverseSampleRate = 1.0f / hz;
}

void UGPhasorHz::updateIncrement(float f) noexcept
{
    if (std::abs(lastFrequency - f) <= 0.00004f)
        return;

    lastFrequency = f;
    // The cap of 0.5 keeps phase + increment below 1.5, so one subtraction is enough to wrap.
    increment = std::min(0.5f, std::abs(f * inverseSampleRate));
}

bool UGPhasorHz::prepare()
{
    const bool constant = inputs[0].constant;
    stride = constant ? 0 : 1;

    if (constant)
        outputs.markConstant(1);

    // Lets renderOne read a constant input only at its first call after prepare.
    if (inFeedbackLoop)
        perSample = constant ? PerSample::constantFirst : PerSample::varying;

    outputs.markAudioRate(0);
    return true;
}

void UGPhasorHz::render(int n)
{
    if (!inputs[0].constant)
    {
        for (int i = 0; i < n; ++i, in += stride)
        {
            updateIncrement(*in);
            *outPhase++ = phase;
            *outIncrement++ = increment;
            phase += increment;

            if (phase >= 1.0f)
                phase -= 1.0f;
        }

        return;
    }

    updateIncrement(in[0]);
    *outIncrement++ = increment;

    // An increment of 0 takes this branch, as phase stays below 1, so the division further down
    // never meets a zero divisor.
    if (phase + increment * static_cast<float>(n) < 1.0f)
    {
        for (int i = 0; i < n; ++i)
        {
            *outPhase++ = phase;
            phase += increment;
        }

        if (phase >= 1.0f)
            phase -= 1.0f;

        return;
    }

    // Runs between wraps, each value computed from the run's start so that error does not pile up.
    for (int left = n; left > 0;)
    {
        // With phase 0.9, increment 0.25 and n = 4, k is 0 and is raised to 1, writing 0.9 and
        // wrapping to 0.15; then k is 3, raised to 4 and cut to the 3 left, writing 0.15, 0.4 and
        // 0.65.
        int k = static_cast<int>((1.0f - phase) / increment);

        if (phase + increment * static_cast<float>(k) < 1.0f)
            ++k;

        k = std::min(std::max(k, 1), left);

        for (int i = 0; i < k; ++i)
            *outPhase++ = phase + increment * static_cast<float>(i);

        phase = phase + increment * static_cast<float>(k);

        if (phase >= 1.0f)
            phase -= 1.0f;

        left -= k;
    }
}

void UGPhasorHz::renderOne()
{
    if (perSample != PerSample::constantRest)
        updateIncrement(*in);

    if (perSample == PerSample::constantFirst)
        perSample = PerSample::constantRest;

    in += stride;
    *outPhase++ = phase;
    *outIncrement++ = increment;
    phase += increment;

    if (phase >= 1.0f)
        phase -= 1.0f;
}
