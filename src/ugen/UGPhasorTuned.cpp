/*
 * Runs a phase ramp at a pitch converted by the engine and restarts it whenever the sync input
 * falls. The phase, increment and last sync value persist between blocks. Each output sample is
 * the phase before it advances, and a restart is applied first, so the sync value itself gets
 * written. render handles blocks; renderOne handles single samples and relies on the firstSample
 * flag that prepare sets.
 */
#include "ugen/UGPhasorTuned.h"

#include "ugen/UgEngineImpl.h"

#include <algorithm>
#include <cmath>

UGPhasorTuned::UGPhasorTuned()
{
    numInputs = 2;
    numOutputs = 2;
    wantsBeginBlock = true;
    wantsSampleRate = true;
}

std::unique_ptr<Module> UGPhasorTuned::create()
{
    return std::make_unique<UGPhasorTuned>();
}

void UGPhasorTuned::declarePorts()
{
    inputs.bind(0, &pitch);
    inputs.bind(1, &sync);
    outputs.bind(0, &outPhase);
    outputs.bind(1, &outIncrement);
}

void UGPhasorTuned::setSampleRate(float hz)
{
    lastPitch = -100.0f;
    inverseSampleRate = 1.0f / hz;
}

void UGPhasorTuned::updateIncrement(float p) noexcept
{
    if (std::abs(lastPitch - p) <= 0.00004f)
        return;

    lastPitch = p;
    // Capped at half a cycle per sample, so a phase below 1 wraps with the single subtraction in
    // advance.
    increment = std::min(0.5f, engine->pitchToFrequency(p) * inverseSampleRate);
}

bool UGPhasorTuned::prepare()
{
    pitchStride = inputs[0].constant ? 0 : 1;
    syncStride = inputs[1].constant ? 0 : 1;

    if (inputs[0].constant)
        outputs.markConstant(1);

    firstSample = true;
    outputs.markAudioRate(0);
    return true;
}

void UGPhasorTuned::render(int n)
{
    const bool pitchConstant = inputs[0].constant;
    const bool syncConstant = inputs[1].constant;

    if (pitchConstant)
    {
        updateIncrement(*pitch);
        *outIncrement++ = increment;
    }

    for (int i = 0; i < n; ++i)
    {
        if (!pitchConstant)
        {
            updateIncrement(*pitch);
            *outIncrement++ = increment;
            pitch += pitchStride;
        }

        if (syncConstant)
        {
            *outPhase++ = phase;
        }
        else
        {
            const float s = *sync;
            sync += syncStride;

            // With lastSync 0.9 and s 0.1 the phase becomes 0.1; a rise from 0.1 to 0.2 leaves it
            // running.
            if (lastSync > s)
                phase = s;

            *outPhase++ = phase;
            lastSync = s;
        }

        advance();
    }

    // Remembers the held value, so that a sync input that varies in the next block is compared
    // with it.
    if (syncConstant)
        lastSync = *sync;
}

void UGPhasorTuned::renderOne()
{
    // Inside a feedback loop: a constant pitch is read at the chunk's first sample only.
    if (!inputs[0].constant || firstSample)
        updateIncrement(*pitch);

    pitch += pitchStride;
    *outIncrement++ = increment;

    const float s = *sync;
    sync += syncStride;

    if (!inputs[1].constant && lastSync > s)
        phase = s;

    if (!inputs[1].constant || firstSample)
        lastSync = s;

    *outPhase++ = phase;
    firstSample = false;
    advance();
}
