#include "ugen/arithmetic/UGWrap.h"

#include <cmath>

UGWrap::UGWrap()
{
    numInputs = 1;
    numOutputs = 1;
    reusesPreparation = true;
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
