#include "ugen/mixing/UGPan.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

#include <cmath>

namespace
{
float limitToUnit(float x) noexcept
{
    if (x <= 0.0f)
        return 0.0f;

    return x >= 1.0f ? 1.0f : x;
}
} // namespace

UGPan::UGPan()
{
    numInputs = 2;
    numOutputs = 2;
}

std::unique_ptr<Module> UGPan::create()
{
    return std::make_unique<UGPan>();
}

void UGPan::declarePorts()
{
    inputs.bind(0, &signal);
    inputs.bind(1, &pan);
    outputs.bind(0, &left);
    outputs.bind(1, &right);
}

void UGPan::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        panOffset = event.getFloat();
}

bool UGPan::prepare()
{
    const auto& s = inputs[0];
    const auto& p = inputs[1];
    signalStride = s.constant ? 0 : 1;
    panStride = p.constant ? 0 : 1;
    panConstant = p.constant;
    silentOutput = s.silent;

    if (silentOutput)
    {
        outputs.markSilent(0);
        outputs.markSilent(1);
    }
    else if (s.audioRate || p.audioRate)
    {
        outputs.markAudioRate(0);
        outputs.markAudioRate(1);
    }

    return true;
}

void UGPan::render(int n)
{
    if (silentOutput)
    {
        ++left;
        ++right;
        return;
    }

    int i = 0;

    if (panConstant)
    {
        const float target = limitToUnit(*pan + panOffset);

        for (; i < n; ++i)
        {
            position = position + (target - position) * smoothing + ugen::denormalGuard;
            const float x = *signal;
            signal += signalStride;
            *left++ = x * (1.0f - position * position);
            *right++ = x * (1.0f - (1.0f - position) * (1.0f - position));

            if (std::abs(target - position) <= 0.00004f)
            {
                ++i;
                break;
            }
        }

        // Settled: the rest of the chunk uses the target's gains.
        const float gainLeft = 1.0f - target * target;
        const float gainRight = 1.0f - (1.0f - target) * (1.0f - target);

        for (; i < n; ++i, signal += signalStride)
        {
            *left++ = *signal * gainLeft;
            *right++ = *signal * gainRight;
        }

        return;
    }

    for (; i < n; ++i, signal += signalStride, pan += panStride)
    {
        const float target = limitToUnit(*pan + panOffset);
        position = position + (target - position) * smoothing + ugen::denormalGuard;
        *left++ = *signal * (1.0f - position * position);
        *right++ = *signal * (1.0f - (1.0f - position) * (1.0f - position));
    }
}
