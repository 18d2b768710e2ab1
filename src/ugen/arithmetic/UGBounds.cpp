#include "ugen/arithmetic/UGBounds.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

UGBounds::UGBounds()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGBounds::create()
{
    return std::make_unique<UGBounds>();
}

void UGBounds::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGBounds::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::upperBound)
        upper = event.getFloat();
    else if (event.getType() == UgEvent::lowerBound)
        lower = event.getFloat();
}

float UGBounds::clamp(float x) const noexcept
{
    if (x > lower)
        return upper > x ? x : upper;

    return lower;
}

bool UGBounds::prepare()
{
    const auto& input = inputs[0];
    stride = input.constant ? 0 : 1;
    silentOutput = input.silent && lower <= 0.0f && 0.0f <= upper;
    constantOutput = !silentOutput && input.constant;
    outputs.mark(0, silentOutput, constantOutput, input.audioRate);

    return true;
}

void UGBounds::render(int n)
{
    if (silentOutput)
    {
        ++out;
    }
    else if (constantOutput)
    {
        *out++ = clamp(in[0]);
    }
    else
    {
        for (int i = 0; i < n; ++i, in += stride)
            *out++ = clamp(*in);
    }
}

void UGBounds::renderOne()
{
    const float value = *in;
    in += stride;
    *out++ = clamp(value) + ugen::denormalGuard;
}
