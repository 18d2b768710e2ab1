/*
 * Raises a signal from silence to full level after a gate on, then passes it through. The gate
 * event starts the ramp, prepare() turns the fade time into a step, and render() adds that step
 * per sample, keeping level and fadeState for the next chunk.
 */
#include "ugen/mixing/UGFadeIn.h"

#include "ugen/engine/StrideDispatch.h"

#include "ugen/engine/UgEngineImpl.h"

UGFadeIn::UGFadeIn()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGFadeIn::create()
{
    return std::make_unique<UGFadeIn>();
}

void UGFadeIn::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGFadeIn::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::attackTime)
        fadeMs = event.getFloat();
    else if (event.getType() == UgEvent::gate && event.getBool())
        fadeState = fading;
}

bool UGFadeIn::prepare()
{
    // With stride 0 a constant input is read from the same place for each sample.
    stride = inputs[0].constant ? 0 : 1;

    if (fadeState == closed)
        outputs.markSilent(0);

    const float sr = engine->getSampleRate();
    // At 48000 Hz, 100 ms gives 4800 samples and a step of about 0.00021. A new time alters the
    // slope of a running ramp, not its level.
    step = fadeMs > 0.0f ? 1.0f / (sr * (fadeMs / 1000.0f)) : 1.0f;
    return true;
}

void UGFadeIn::render(int n)
{
    if (outputs[0].silent)
    {
        ++out;
        return;
    }

    // Cursors and the level in locals, the stride known at compile time; once the fade ends the rest
    // of the chunk is a plain copy (or silence), which vectorises.
    const float* x = in;
    float* y = out;
    const int s = stride;
    in += n * s;
    out += n;
    int i = 0;

    if (fadeState == fading)
    {
        float l = level;
        const float d = step;

        while (i < n)
        {
            // The step comes before the multiplication, so the first sample is already audible. A
            // gate on at level 1 reaches the limit at once and reopens without a dip.
            l += d;

            if (l >= 1.0f)
            {
                l = 1.0f;
                fadeState = open;
            }

            y[i] = l * x[i * s];
            ++i;

            if (fadeState != fading)
                break;
        }

        level = l;
    }

    if (fadeState == open)
    {
        const int m = n - i;
        const float* rest = x + i * s;
        float* to = y + i;
        ugen::withStride(s,
                         [&](auto k) {
                             ugen::writeBlock(to, m, ugen::readsApart(to, m, rest, k),
                                              [&](int j) { return rest[j * k]; });
                         });
    }
    else
    {
        for (int j = i; j < n; ++j)
            y[j] = 0.0f;
    }
}
