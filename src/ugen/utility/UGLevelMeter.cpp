/*
 * Follows the input's peak and holds a clip flag, a chunk at a time. prepare must run before
 * render, as it picks the stride: 0 rereads the one sample of a constant input, 1 walks through n
 * samples.
 */
#include "ugen/utility/UGLevelMeter.h"

#include "ugen/engine/StrideDispatch.h"

#include "ugen/engine/UgEngineImpl.h"

#include <cmath>

UGLevelMeter::UGLevelMeter()
{
    numInputs = 1;
    alwaysRender = true;
}

std::unique_ptr<Module> UGLevelMeter::create()
{
    return std::make_unique<UGLevelMeter>();
}

void UGLevelMeter::declarePorts()
{
    inputs.bind(0, &in);
}

void UGLevelMeter::reset()
{
    reading = {};
    clipHoldSamples = 0;
}

bool UGLevelMeter::prepare()
{
    stride = inputs[0].constant ? 0 : 1;
    return true;
}

void UGLevelMeter::render(int n)
{
    if (clipHoldSamples > 0)
        clipHoldSamples -= n;

    // The peak's recurrence in locals; a clip anywhere in the chunk starts the hold once, at its end.
    float peak = reading.peak;
    const float* x = in;
    bool clipped = false;

    ugen::withStride(stride,
                     [&](auto s)
                     {
                         for (int i = 0; i < n; ++i)
                         {
                             const float a = std::abs(x[i * s]);
                             peak = a >= peak ? a : peak * 0.9999f;
                             clipped = clipped || a > 1.0f;
                         }
                     });

    in += n * stride;

    // The hold is set after the countdown above, so a clipping chunk loses nothing from it. At
    // 48000 Hz with chunks of 64 the flag goes out 750 chunks after the last one that clipped.
    if (clipped)
    {
        reading.clipping = 1;
        clipHoldSamples = static_cast<int>(engine->getSampleRate());
    }

    reading.peak = peak;

    if (clipHoldSamples <= 0)
        reading.clipping = 0;
}
