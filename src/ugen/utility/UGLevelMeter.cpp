#include "ugen/utility/UGLevelMeter.h"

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

    float peak = reading.peak;

    for (int i = 0; i < n; ++i, in += stride)
    {
        const float a = std::abs(*in);
        peak = a >= peak ? a : peak * 0.9999f;

        if (a > 1.0f)
        {
            reading.clipping = 1;
            clipHoldSamples = static_cast<int>(engine->getSampleRate());
        }
    }

    reading.peak = peak;

    if (clipHoldSamples <= 0)
        reading.clipping = 0;
}
