#include "ugen/arithmetic/UGWrap.h"

#include <cmath>

UGWrap::UGWrap()
{
    numInputs = 1;
    numOutputs = 1;
}

std::unique_ptr<Module> UGWrap::create()
{
    return std::make_unique<UGWrap>();
}

void UGWrap::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

void UGWrap::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        modulus = event.getFloat();
}

float UGWrap::wrap(float x, float m) noexcept
{
    if (m == 0.0f)
        return x;

    // Truncating a quotient beyond the int range would be undefined: take it in float.
    const float q = std::trunc(x / m);
    float r = x - m * q;

    if (m * x < 0.0f)
        r += m;

    return r;
}

bool UGWrap::prepare()
{
    const auto& input = inputs[0];
    stride = input.constant ? 0 : 1;
    silentOutput = input.silent;
    constantOutput = !silentOutput && input.constant;
    outputs.mark(0, silentOutput, constantOutput, input.audioRate);

    return true;
}

void UGWrap::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    if (constantOutput)
    {
        *out++ = wrap(*in, modulus);
        return;
    }

    const float m = modulus;

    for (int i = 0; i < n; ++i, in += stride)
        *out++ = wrap(*in, m);
}

void UGWrap::renderOne()
{
    *out++ = wrap(*in, modulus);
    in += stride;
}
