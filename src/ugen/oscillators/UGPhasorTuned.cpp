/*
 * Produces a phase ramp at a given pitch, restarted whenever the sync input falls. render() has a
 * fast path for constant pitch and sync and a general loop for the rest; renderOne() does one
 * sample of the same work and uses firstSample, set by prepare(), to read constant inputs once per
 * chunk. Both write the phase before advancing it, so a sync value appears unchanged in the
 * output.
 */
#include "ugen/oscillators/UGPhasorTuned.h"

#include "ugen/engine/UgEngineImpl.h"

std::unique_ptr<Module> UGPhasorTuned::create()
{
    return std::make_unique<UGPhasorTuned>();
}

void UGPhasorTuned::declarePorts()
{
    inputs.bind(0, &pitch);
    inputs.bind(1, &sync);
    declareOutputs();
}

void UGPhasorTuned::follow(float p) noexcept
{
    // The engine's conversion runs only when the pitch has moved by more than the ramp's
    // tolerance.
    ramp.follow(p, [this](float x) { return engine->pitchToFrequency(x); });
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
        follow(*pitch);
        *outIncrement++ = ramp.increment;

        if (syncConstant)
        {
            // A steady ramp: its phase in a local for the whole chunk.
            UGPhasorRamp r = ramp;
            float* y = outPhase;

            for (int i = 0; i < n; ++i)
            {
                y[i] = r.phase;
                r.advance();
            }

            ramp = r;
            outPhase = y + n;
            // Syncing is skipped here, but the value is kept so that the first sample of a later
            // varying chunk is compared with it.
            lastSync = *sync;
            return;
        }
    }

    for (int i = 0; i < n; ++i)
    {
        if (!pitchConstant)
        {
            follow(*pitch);
            *outIncrement++ = ramp.increment;
            pitch += pitchStride;
        }

        if (syncConstant)
        {
            *outPhase++ = ramp.phase;
        }
        else
        {
            *outPhase++ = syncTo(*sync);
            sync += syncStride;
        }

        ramp.advance();
    }

    if (syncConstant)
        lastSync = *sync;
}

void UGPhasorTuned::renderOne()
{
    // Inside a feedback loop: a constant pitch is read at the chunk's first sample only.
    if (!inputs[0].constant || firstSample)
        follow(*pitch);

    pitch += pitchStride;
    *outIncrement++ = ramp.increment;

    if (!inputs[1].constant)
        *outPhase++ = syncTo(*sync);
    else
    {
        if (firstSample)
            lastSync = *sync;

        *outPhase++ = ramp.phase;
    }

    sync += syncStride;
    firstSample = false;
    ramp.advance();
}
