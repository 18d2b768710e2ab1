/*
 * Smooths its input with a one-pole filter whose state carries over between chunks. prepare() sets
 * the stride and checks for silence; render() and renderOne() then apply the same recurrence.
 */
#include "ugen/envelopes/UGSmoother.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

#include <cmath>

UGSmoother::UGSmoother()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGSmoother::create()
{
    return std::make_unique<UGSmoother>();
}

void UGSmoother::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGSmoother::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::smoothing)
        coefficient = event.getFloat();
}

void UGSmoother::reset()
{
    state = 0.0f;
    lastOutput = 0.0f;
}

bool UGSmoother::prepare()
{
    const auto& input = inputs[0];
    stride = input.constant ? 0 : 1;
    // A silent input is not enough: the tail must also have decayed, or it would be cut off
    // audibly.
    silentOutput = input.silent && std::abs(lastOutput) <= 0.00004f;

    if (silentOutput)
        outputs.markSilent(0);
    else if (input.audioRate)
        outputs.markAudioRate(0);

    return true;
}

void UGSmoother::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    float y = state;

    // At a coefficient of 0.075, a step from 0 to 1 gives about 0.075, then 0.144. The guard keeps
    // a decaying state out of the slow denormal range.
    for (int i = 0; i < n; ++i, in += stride)
        *out++ = y = y + (*in - y) * coefficient + ugen::denormalGuard;

    state = lastOutput = y;
}

void UGSmoother::renderOne()
{
    state = state + (*in - state) * coefficient + ugen::denormalGuard;
    in += stride;
    *out++ = state;
    lastOutput = state;
}
