/*
 * Passes one input through to one output. prepare() hands the input's silent, constant and
 * audio-rate flags on to the output, and render() uses the same flags to do the least work.
 */
#include "ugen/arithmetic/UGCopy.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

#include <cstring>

UGCopy::UGCopy()
{
    numInputs = 1;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGCopy::create()
{
    return std::make_unique<UGCopy>();
}

void UGCopy::declarePorts()
{
    inputs.bind(0, &in);
    outputs.bind(0, &out);
}

bool UGCopy::prepare()
{
    const auto& input = inputs[0];
    stride = input.constant ? 0 : 1;
    outputs.mark(0, input.silent, input.constant, input.audioRate);

    return true;
}

void UGCopy::render(int n)
{
    const auto& input = inputs[0];

    if (input.silent)
    {
        // Nothing is written for a silent chunk; the cursor still moves by one sample.
        ++out;
    }
    else if (input.constant)
    {
        *out++ = in[0];
    }
    else
    {
        std::memcpy(out, in, sizeof(float) * static_cast<std::size_t>(n));
        out += n;
        in += n;
    }
}

void UGCopy::renderOne()
{
    // Unlike the exact copy in render(), this path adds the guard to each sample.
    const float value = *in;
    in += stride;
    *out++ = value + ugen::denormalGuard;
}
