/*
 * Folds a signal into the range of a modulus. prepare() settles whether the chunk is silent,
 * constant or a full block; render() follows that choice, while renderOne() computes a single
 * sample without consulting it.
 */
#include "ugen/arithmetic/UGWrap.h"

#include "ugen/engine/StrideDispatch.h"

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

    // A block input (a constant one took the path above): the cursors and the modulus in locals, a
    // loop over whole groups that vectorises.
    const float m = modulus;
    const float* x = in;
    float* y = out;
    const bool apart = ugen::readsApart(y, n, x, 1);

    // The zero test stands outside the loop, so wrapBy() never divides by 0 and the loop stays
    // free of branches. With a modulus of 1, 2.25 gives 0.25, and -0.25 gives 0.75 because the
    // negative remainder has the modulus added.
    if (m == 0.0f)
        ugen::writeBlock(y, n, apart, [&](int i) { return x[i]; });
    else
        ugen::writeBlock(y, n, apart, [&](int i) { return wrapBy(x[i], m); });

    in = x + n;
    out = y + n;
}

void UGWrap::renderOne()
{
    *out++ = wrap(*in, modulus);
    in += stride;
}
