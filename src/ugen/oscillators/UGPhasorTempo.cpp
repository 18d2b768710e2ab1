/*
 * Runs a phase ramp whose speed follows the transport's tempo. Length changes and resets do not
 * touch the phase but raise resyncPending; prepare() works out the increment for the chunk and
 * snaps the phase to the song position if asked, and render() then advances it freely.
 * beginBlock() must run before the block's first prepare(), since it zeroes the sample count that
 * places later chunks within the block.
 */
#include "ugen/oscillators/UGPhasorTempo.h"

#include "ugen/engine/UgEngineImpl.h"

#include <algorithm>
#include <cmath>

std::unique_ptr<Module> UGPhasorTempo::create()
{
    return std::make_unique<UGPhasorTempo>();
}

void UGPhasorTempo::declarePorts()
{
    declareOutputs();
}

void UGPhasorTempo::handleEvent(const UgEvent& event)
{
    const int v = event.getInt();

    switch (event.getType())
    {
    case UgEvent::lengthNumerator:
        // A zero length has no period: keep the last usable one.
        if (v > 0 && v != numerator)
        {
            numerator = v;
            resyncPending = true;
        }
        break;

    case UgEvent::lengthDenominator:
        if (v > 0 && v != denominator)
        {
            denominator = v;
            resyncPending = true;
        }
        break;

    case UgEvent::syncMode:
        if (syncMode != 1 && v == 1)
            resyncPending = true;

        syncMode = v;
        break;

    default:
        break;
    }
}

bool UGPhasorTempo::beginBlock()
{
    if (syncMode == 1 && engine->getTransport()->playing)
        resyncPending = true;

    samplesThisBlock = 0;
    return true;
}

bool UGPhasorTempo::prepare()
{
    const auto& transport = *engine->getTransport();
    // The cycle in beats: 1/4 gives 1 beat, which at tempo 120 and 48000 Hz is 24000 samples, so
    // the increment is 1/24000.
    const double period = numerator * 4.0 / denominator;
    const double samplesPerBeat = static_cast<double>(engine->getSampleRate()) * 60.0 / transport.tempo;
    increment = std::min(0.5, 1.0 / (period * samplesPerBeat));

    if ((!wasPlaying && transport.playing) || resyncPending)
    {
        const double position = transport.position + samplesThisBlock / samplesPerBeat;
        const auto cycles = static_cast<double>(std::trunc(static_cast<float>(position / period)));
        const double target = std::clamp(position - period * cycles, 0.0, period) / period;

        // A pending resync outside mode 1 snaps unconditionally; mode 1 or a bare transport start
        // tolerates a phase less than 1/32 cycle off, which avoids small jumps.
        if (std::abs(phase - target) >= snapThreshold || (resyncPending && syncMode != 1))
            phase = target;

        resyncPending = false;
    }

    wasPlaying = transport.playing;
    outputs.markAudioRate(0);
    outputs.markConstant(1);
    samplesThisBlock += engine->getChunkLength();
    return true;
}

void UGPhasorTempo::render(int n)
{
    *outIncrement++ = static_cast<float>(increment);

    // The phase in a local: as a member it was loaded and stored every sample.
    const double inc = increment;
    double p = phase;
    float* y = outPhase;

    for (int i = 0; i < n; ++i)
    {
        y[i] = static_cast<float>(p);
        p += inc;

        if (p >= 1.0)
            p -= 1.0;
    }

    phase = p;
    outPhase = y + n;
}
