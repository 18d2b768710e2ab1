#include "ugen/arithmetic/UG4Add.h"

#include "ugen/engine/UnitGeneratorLibrary.h"

#include <cstring>

UG4Add::UG4Add()
{
    numInputs = 4;
    numOutputs = 1;
}

std::unique_ptr<Module> UG4Add::create()
{
    return std::make_unique<UG4Add>();
}

void UG4Add::declarePorts()
{
    for (int i = 0; i < 4; ++i)
        inputs.bind(i, &in[i]);

    outputs.bind(0, &out);
}

bool UG4Add::prepare()
{
    bool silent = true, constant = true, audio = false;

    for (int i = 0; i < 4; ++i)
    {
        stride[i] = inputs[i].constant ? 0 : 1;
        silent = silent && inputs[i].silent;
        constant = constant && inputs[i].constant;
        audio = audio || inputs[i].audioRate;
    }
    outputs.mark(0, silent, constant, audio);

    variant = silent ? Variant::silent : (constant ? Variant::constant : Variant::sum);
    return true;
}

void UG4Add::render(int n)
{
    switch (variant)
    {
    case Variant::none:
    case Variant::silent:
        ++out;
        break;

    case Variant::constant:
        *out++ = in[0][0] + in[1][0] + in[2][0] + in[3][0];
        break;

    case Variant::sum:
        renderSum(n);
        break;
    }
}

void UG4Add::renderSum(int n) noexcept
{
    // Input by input over groups of 16 samples into a local: each sample is still
    // ((in0 + in1) + in2) + in3, and a fixed-length loop into a local vectorises without
    // run-time alias checks. Constant inputs have stride 0.
    constexpr int group = 16;
    const float* x[4] = {in[0], in[1], in[2], in[3]};
    const int s[4] = {stride[0], stride[1], stride[2], stride[3]};
    float* y = out;

    auto addInto = [&](float* acc, int from, int length)
    {
        for (int k = 0; k < 4; ++k)
        {
            if (s[k] == 0)
            {
                const float v = *x[k];

                if (k == 0)
                    for (int j = 0; j < length; ++j)
                        acc[j] = v;
                else
                    for (int j = 0; j < length; ++j)
                        acc[j] += v;
            }
            else
            {
                const float* xs = x[k] + from;

                if (k == 0)
                    for (int j = 0; j < length; ++j)
                        acc[j] = xs[j];
                else
                    for (int j = 0; j < length; ++j)
                        acc[j] += xs[j];
            }
        }
    };

    int i = 0;

    for (; i + group <= n; i += group)
    {
        float acc[group];
        addInto(acc, i, group);
        std::memcpy(y + i, acc, sizeof(acc));
    }

    if (i < n)
    {
        float acc[group];
        addInto(acc, i, n - i);
        std::memcpy(y + i, acc, sizeof(float) * static_cast<std::size_t>(n - i));
    }

    for (int k = 0; k < 4; ++k)
        in[k] = x[k] + n * s[k];

    out = y + n;
}

void UG4Add::renderOne()
{
    const float sum = *in[0] + *in[1] + *in[2] + *in[3];

    for (int k = 0; k < 4; ++k)
        in[k] += stride[k];

    *out++ = sum + ugen::denormalGuard;
}
