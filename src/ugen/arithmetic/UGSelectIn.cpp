/*
 * Switches between two signals, sample by sample where the selector varies and once per chunk
 * where it is constant. prepare() works out the strides and the silent and constant cases, and
 * render() tries the cheapest case first: silent, constant, fixed selector, then moving selector.
 */
#include "ugen/arithmetic/UGSelectIn.h"

#include "ugen/engine/StrideDispatch.h"

UGSelectIn::UGSelectIn()
{
    numInputs = 3;
    numOutputs = 1;
    reusesPreparation = true;
}

std::unique_ptr<Module> UGSelectIn::create()
{
    return std::make_unique<UGSelectIn>();
}

void UGSelectIn::declarePorts()
{
    for (int i = 0; i < 3; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

void UGSelectIn::handleEvent(const UgEvent& event)
{
    if (event.getType() == UgEvent::setConstant)
        alternative = event.getFloat();
}

bool UGSelectIn::prepare()
{
    for (int i = 0; i < 3; ++i)
        stride[i] = inputs[i].constant ? 0 : 1;

    secondConnected = inputs.isConnected(1);
    // An unconnected in1 rules out silence, since the alternative may then be heard and need not
    // be 0.
    silentOutput = inputs[0].silent && inputs[1].silent && secondConnected;
    constantOutput = !silentOutput && inputs[0].constant && inputs[1].constant && inputs[2].constant;
    outputs.mark(0, silentOutput, constantOutput, inputs[0].audioRate || inputs[1].audioRate);

    return true;
}

void UGSelectIn::render(int n)
{
    if (silentOutput)
    {
        ++out;
        return;
    }

    if (constantOutput)
    {
        *out++ = pick(*in[0], *in[1], *in[2]);
        return;
    }

    // Cursors in locals, strides known at compile time; the cursors move on by the whole chunk.
    float* y = out;
    out += n;

    if (inputs[2].constant)
    {
        // A selector of exactly 0.5, or a NaN, fails the test and takes the second side. That side
        // is read from in1 only if it is connected; otherwise the block is filled with the
        // alternative.
        if (*in[2] < 0.5f || secondConnected)
        {
            const int k = *in[2] < 0.5f ? 0 : 1;
            const float* x = in[k];
            ugen::withStride(stride[k],
                             [&](auto s)
                             {
                                 for (int i = 0; i < n; ++i)
                                     y[i] = x[i * s];
                             });
            in[k] += n * stride[k];
        }
        else
        {
            const float v = alternative;

            for (int i = 0; i < n; ++i)
                y[i] = v;
        }

        return;
    }

    const float* first = in[0];
    const float* second = in[1];
    const float* selector = in[2];
    const bool useSecond = secondConnected;
    const float v = alternative;

    ugen::withStrides(stride[0], stride[1],
                      [&](auto s0, auto s1)
                      {
                          // The selector needs no stride: a constant one was handled above, so
                          // here it has one value per sample.
                          for (int i = 0; i < n; ++i)
                              y[i] = selector[i] < 0.5f ? first[i * s0] : (useSecond ? second[i * s1] : v);
                      });

    for (int k = 0; k < 3; ++k)
        in[k] += n * stride[k];
}
