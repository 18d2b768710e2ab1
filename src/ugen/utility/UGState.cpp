/*
 * Turns the engine's transport into five output signals. prepare takes a snapshot and decides
 * which outputs are constant for the chunk; render must follow that choice, writing one value to a
 * constant output and n values to a gliding one.
 */
#include "ugen/utility/UGState.h"

#include "ugen/engine/UgEngineImpl.h"

UGState::UGState()
{
    numOutputs = 5;
}

std::unique_ptr<Module> UGState::create()
{
    return std::make_unique<UGState>();
}

void UGState::declarePorts()
{
    for (int i = 0; i < 5; ++i)
        outputs.bind(i, &out[i]);
}

void UGState::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::smoothing)
    {
        glideEnabled = true;
        tempoRamp.setRate(event.getFloat());
        sixteenthRamp.setRate(event.getFloat());
    }
}

bool UGState::prepare()
{
    const auto& transport = *engine->getTransport();
    tempo = transport.tempo;
    // A quarter note has four sixteenths, so tempo / 15 is sixteenths per second: 120 BPM gives 8,
    // hence 125 ms.
    sixteenthMs = 1000.0f / (tempo / 15.0f);
    playing = transport.playing ? 1.0f : 0.0f;
    recording = transport.recording ? 1.0f : 0.0f;
    sampleRate = engine->getSampleRate();

    // After a reset the ramps jump to the current values, so no glide starts from a stale tempo.
    if (reinitPending)
    {
        tempoRamp.setValue(tempo);
        sixteenthRamp.setValue(sixteenthMs);
        reinitPending = false;
    }

    if (glideEnabled)
    {
        tempoRamp.setTarget(tempo);
        sixteenthRamp.setTarget(sixteenthMs);
        tempoConstant = tempoRamp.isIdle();
        sixteenthConstant = sixteenthRamp.isIdle();
    }
    else
    {
        tempoConstant = sixteenthConstant = true;
    }

    if (tempoConstant)
        outputs.markConstant(0);

    if (sixteenthConstant)
        outputs.markConstant(1);

    for (int i = 2; i < 5; ++i)
        outputs.markConstant(i);

    return true;
}

// Writes n ramp values and moves the output cursor past them, so the next chunk continues where
// this one ended.
void UGState::glide(LinearRamp& ramp, float*& cursor, int n) noexcept
{
    // The ramp in a local for the chunk: through the member every store to the output could alias it.
    LinearRamp r = ramp;
    float* y = cursor;

    for (int i = 0; i < n; ++i)
        y[i] = r.next();

    ramp = r;
    cursor = y + n;
}

void UGState::render(int n)
{
    if (tempoConstant)
        *out[0]++ = tempo;
    else
        glide(tempoRamp, out[0], n);

    if (sixteenthConstant)
        *out[1]++ = sixteenthMs;
    else
        glide(sixteenthRamp, out[1], n);

    *out[2]++ = playing;
    *out[3]++ = recording;
    *out[4]++ = sampleRate;
}
